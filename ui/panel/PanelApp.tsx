export default function PanelApp() {
  return <main className="panel-placeholder">parleybird panel</main>;
}
