import { describe, expect, it } from "vitest";

import {
  filterCode,
  friendlyMessage,
  isCompleteCode,
  isEmailAddress,
  looksLikeEmail,
} from "./rules";

describe("the sign-in messages", () => {
  it.each([
    ["USER_FOUND", "User found. Enter your password to sign in."],
    [
      "The email address is already in use by another account.",
      "User found. Enter your password to sign in.",
    ],
    ["EMAIL_EXISTS", "User found. Enter your password to sign in."],
    [
      "Invalid email or password.",
      "Email or password does not match. Try again or reset your password.",
    ],
    [
      "INVALID_LOGIN_CREDENTIALS",
      "Email or password does not match. Try again or reset your password.",
    ],
    ["Invalid credentials", "Email or password does not match. Try again or reset your password."],
    ["HTTP 401", "Could not sign in right now. Try again or use email sign-in."],
    ["Unauthorized request", "Could not sign in right now. Try again or use email sign-in."],
    ["", "Something went wrong. Try again."],
    ["This account has been banned.", "This account has been banned."],
    // Only the exact code counts for the first rule; a sentence around it is shown as it is.
    ["user_found_elsewhere", "user_found_elsewhere"],
  ])("%j reads %j", (raw, shown) => {
    expect(friendlyMessage(raw)).toBe(shown);
  });
});

describe("e-mail addresses", () => {
  it.each([
    ["a@b.co", true, true],
    ["  player@example.com  ", true, true],
    ["player@localhost", true, false],
    ["no-at-sign", false, false],
    ["   ", false, false],
    ["two@@example.com", true, false],
    ["sp ace@example.com", true, false],
    ["a@b.", true, false],
    ["@example.com", true, false],
  ])("%j: first step %s, registration %s", (email, first, full) => {
    expect(looksLikeEmail(email)).toBe(first);
    expect(isEmailAddress(email)).toBe(full);
  });
});

describe("the verification code field", () => {
  it.each([
    ["123456", "123456", true],
    ["abc", "", false],
    ["12a34", "1234", false],
    ["1234567890", "123456", true],
    [" 98 76 54 ", "987654", true],
    ["１２３", "", false], // full-width digits are not the code's digits
  ])("%j is kept as %j", (typed, kept, complete) => {
    expect(filterCode(typed)).toBe(kept);
    expect(isCompleteCode(filterCode(typed))).toBe(complete);
  });
});
