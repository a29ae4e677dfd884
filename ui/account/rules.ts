// The sign-in screens' pure rules: how service answers read to the user, and what the fields
// accept.

export const kUserFoundMessage = "User found. Enter your password to sign in.";

// Every error shown in the sign-in dialog passes through here.
export function friendlyMessage(raw: string): string {
  const lower = raw.toLowerCase();
  if (lower === "user_found" || lower.includes("already in use") || lower.includes("email_exists"))
    return kUserFoundMessage;
  if (
    lower.includes("invalid email or password") ||
    lower.includes("invalid credentials") ||
    lower.includes("invalid_login_credentials")
  )
    return "Email or password does not match. Try again or reset your password.";
  if (lower.includes("unauthorized") || lower.includes("401"))
    return "Could not sign in right now. Try again or use email sign-in.";
  return raw === "" ? "Something went wrong. Try again." : raw;
}

// A rejected call's error, as text for the mapping above.
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error ?? "");
}

// The first step only asks for something that could be an address.
export function looksLikeEmail(email: string): boolean {
  const trimmed = email.trim();
  return trimmed !== "" && trimmed.includes("@");
}

// Registration and reset want name@domain.tld: no white space and no second "@" anywhere.
export function isEmailAddress(email: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email.trim());
}

export const kCodeLength = 6;

// The verification code field keeps digits only, at most six, whatever is typed or pasted.
export function filterCode(typed: string): string {
  return typed.replace(/\D/g, "").slice(0, kCodeLength);
}

export const isCompleteCode = (code: string) => /^\d{6}$/.test(code);

export const kVerifyCooldownSeconds = 60;

export function resendLabel(cooldown: number): string {
  return cooldown > 0 ? `Send another code in ${cooldown}s` : "Send another code";
}
