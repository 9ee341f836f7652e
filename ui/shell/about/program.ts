/** Put in by the build from package.json, where the host's build reads it too. */
declare const __NIVRA_VERSION__: string;

export const PROGRAM_VERSION: string = __NIVRA_VERSION__;
export const PROGRAM_EDITION = 'Linux app';
