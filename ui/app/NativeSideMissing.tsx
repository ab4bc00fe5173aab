/** Shown instead of the page when it cannot reach the app: nothing the user did would be kept. */
export function NativeSideMissing({ message }: { message: string }) {
  return (
    <main className="native-side-missing">
      <h1>parleybird</h1>
      <p role="alert">{message}</p>
    </main>
  );
}
