import { BridgeError } from "./client";
import { callNative } from "./core";

export interface ChampionNames {
  pickChamp: string;
  pickChampBackup: string;
  pickChampThird: string;
  banChamp: string;
  banChampBackup: string;
  banChampThird: string;
}

export interface StartAutomationArgs extends ChampionNames {
  queueId: number;
  autoAccept: boolean;
  acceptMode: "instant" | "slow";
  playAgain: boolean;
  autoLockDelay: number;
}

type NoArgs = Record<string, never>;

// Every program command the page calls: its name, argument shape and result shape, once.
export interface CommandMap {
  start_automation: { args: StartAutomationArgs; result: null };
  stop_automation: { args: NoArgs; result: null };
  update_automation_champions: { args: ChampionNames; result: null };
  set_auto_accept: { args: { enabled: boolean }; result: null };
  check_lcu: { args: NoArgs; result: boolean };
  debug_champ_select: { args: NoArgs; result: string };
  hide_main_window: { args: NoArgs; result: null };
}

export type CommandName = keyof CommandMap;

const decoders: { [K in CommandName]: (value: unknown) => CommandMap[K]["result"] } = {
  start_automation: () => null,
  stop_automation: () => null,
  update_automation_champions: () => null,
  set_auto_accept: () => null,
  check_lcu: (value) => expect(value, "boolean", "check_lcu") as boolean,
  debug_champ_select: (value) => expect(value, "string", "debug_champ_select") as string,
  hide_main_window: () => null,
};

function expect(value: unknown, type: "boolean" | "string", name: string): unknown {
  if (typeof value !== type) throw new BridgeError(`${name} answered ${typeof value}, not ${type}`);
  return value;
}

export async function invoke<K extends CommandName>(
  name: K,
  args: CommandMap[K]["args"],
): Promise<CommandMap[K]["result"]> {
  const value = await callNative("command", name, args as Record<string, unknown>);
  return decoders[name](value);
}

export const commands = {
  startAutomation: (args: StartAutomationArgs) => invoke("start_automation", args),
  stopAutomation: () => invoke("stop_automation", {}),
  updateAutomationChampions: (args: ChampionNames) => invoke("update_automation_champions", args),
  setAutoAccept: (enabled: boolean) => invoke("set_auto_accept", { enabled }),
  checkLcu: () => invoke("check_lcu", {}),
  debugChampSelect: () => invoke("debug_champ_select", {}),
  hideMainWindow: () => invoke("hide_main_window", {}),
};
