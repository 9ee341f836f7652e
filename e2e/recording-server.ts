// A loopback web server that answers every request with one picture and records the paths
// asked for, so a test can tell whether the program fetched anything from "the internet".
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface RecordingServer {
  /** The server's address, `http://127.0.0.1:PORT`. */
  address: string;
  /**
   * The paths requested since the last call. One request of our own goes last, so every
   * request the program made before it has been counted.
   */
  requestsMade(): Promise<string[]>;
  close(): Promise<void>;
}

export async function startRecordingServer(picture: Buffer): Promise<RecordingServer> {
  const requests: string[] = [];
  const server = createServer((request, response) => {
    requests.push(request.url ?? '');
    response.writeHead(200, { 'content-type': 'image/png' });
    response.end(picture);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    address,
    async requestsMade() {
      await fetch(`${address}/last`);
      return requests.splice(0).filter((url) => url !== '/last');
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
