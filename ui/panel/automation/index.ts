// The automation controls. The settings window places them; their behaviour lives here.
//
// <LiveModeSwitch />                      no props. Asks get_live_mode on display and follows
//                                          "live://state-changed". Turning it on turns auto-reply off.
// <AutoReplySwitch />                     no props. Asks get_infloww_mode once on display. Turning it
//                                          on turns live mode off.
// <AutoWatchButton onAsk />               home screen. Polls get_infloww_mode every 1.5 s while shown.
//                                          A click while on switches auto-watch off at once; while off
//                                          it calls onAsk(), where the window opens the dialog at "consent".
// <AutoWatchDialog page record saveRecord onPageChange onClose />
//                                          page: "closed" | "consent" | "confirmAutoSend" (renders nothing
//                                          when "closed"); record: the window's working record;
//                                          saveRecord(record): make it the window's record and store what
//                                          changed, rejecting on failure after setting the change back;
//                                          onPageChange(page): move to another page; onClose(): back to closed.
//                                          The dialog itself switches the modes and decides the page.
// <AutoSendSwitch record saveRecord />    shows record.autoSend; a click calls saveRecord with it flipped.
// <AutomationSlider value onChange />     value: record.automationLevel; onChange(level) is an edit of the
//                                          working record (stored by the screen's "save").
export { AutoReplySwitch } from "./AutoReplySwitch";
export { AutoSendSwitch } from "./AutoSendSwitch";
export { AutomationSlider } from "./AutomationSlider";
export { AutoWatchButton } from "./AutoWatchButton";
export { AutoWatchDialog, type AutoWatchDialogPage } from "./AutoWatchDialog";
export { LiveModeSwitch } from "./LiveModeSwitch";
