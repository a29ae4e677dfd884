// The error and notice lines under an account form's fields; empty texts show nothing.
export function FormMessages({ error, notice = "" }: { error: string; notice?: string }) {
  return (
    <>
      {error !== "" && (
        <div className="acct-error" role="alert">
          {error}
        </div>
      )}
      {notice !== "" && (
        <div className="acct-notice" role="status">
          {notice}
        </div>
      )}
    </>
  );
}
