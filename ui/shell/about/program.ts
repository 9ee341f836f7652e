import { version } from '../../../package.json';

/** The version the whole project is built as; the host reads the same file. */
export const PROGRAM_VERSION: string = version;
export const PROGRAM_EDITION = 'Linux app';
