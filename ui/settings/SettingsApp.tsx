export default function SettingsApp() {
  return <main className="settings-placeholder">parleybird settings</main>;
}
