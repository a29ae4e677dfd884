// Types of ddragon-stub.mjs for the TypeScript end-to-end harness.

export declare const kDefaultVersions: string[];

export interface DdragonRequest {
  t_ms: number;
  method: string;
  path: string; // with query
}

export interface DdragonFault {
  pathPrefix: string;
  status?: number; // default 500; 0 = the normal answer
  delayMs?: number;
  drop?: boolean;
  count?: number; // default 1
}

export interface DdragonStub {
  port: number;
  url: string; // http://127.0.0.1:<port>, no trailing slash
  requests(): DdragonRequest[];
  clearRequests(): void;
  setVersions(versions: string[]): void;
  setDelay(ms: number): void;
  addFault(fault: DdragonFault): void;
  reset(): void;
  close(): Promise<void>;
}

export declare function startDdragonStub(options?: {
  port?: number;
  versions?: string[];
  delayMs?: number;
}): Promise<DdragonStub>;
