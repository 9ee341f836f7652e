import { lastComponent } from './paths';

export type FileKind = 'markdown' | 'json' | 'xml' | 'log';

/** One kind of document the UI shows, with the extensions that select it. */
export interface FileType {
  kind: FileKind;
  label: string;
  extensions: readonly string[];
  mime: string;
  /** Shown, followed and searched, never edited or saved: the host refuses to write it. */
  readOnly?: boolean;
}

export const FILE_TYPES: readonly FileType[] = Object.freeze([
  {
    kind: 'markdown',
    label: 'Markdown',
    extensions: ['md', 'markdown', 'mdown', 'mkd', 'mkdn', 'mdx', 'txt'],
    mime: 'text/markdown',
  },
  { kind: 'json', label: 'JSON', extensions: ['json'], mime: 'application/json' },
  {
    kind: 'xml',
    label: 'XML',
    extensions: ['xml', 'xsd', 'xsl', 'xslt', 'config', 'csproj', 'plist', 'gpx', 'kml', 'rss', 'atom'],
    mime: 'application/xml',
  },
  { kind: 'log', label: 'Log', extensions: ['log'], mime: 'text/plain', readOnly: true },
]);

export const SUPPORTED_EXTENSIONS: readonly string[] = FILE_TYPES.flatMap((type) => type.extensions);

/** The extensions of files opened read-only. */
export const READ_ONLY_EXTENSIONS: readonly string[] = FILE_TYPES.filter((type) => type.readOnly).flatMap((type) => type.extensions);

/** The lower-cased extension of a file name or path; a leading dot alone (".profile") is no extension. */
export function extensionOf(name: string): string {
  const base = lastComponent(name);
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : '';
}

/** The kind a name is shown as; anything not JSON, XML or a log is read as Markdown. */
export function kindOf(name: string): FileKind {
  const extension = extensionOf(name);
  const match = FILE_TYPES.find((type) => type.kind !== 'markdown' && type.extensions.includes(extension));
  return match ? match.kind : 'markdown';
}

export function isSupported(name: string): boolean {
  return SUPPORTED_EXTENSIONS.includes(extensionOf(name));
}

export function fileTypeOf(kind: FileKind): FileType {
  return FILE_TYPES.find((type) => type.kind === kind)!;
}

/** The name, given the kind's first extension unless it already carries one of the kind's own. */
export function nameWithExtension(name: string, kind: FileKind): string {
  const type = fileTypeOf(kind);
  return type.extensions.includes(extensionOf(name)) ? name : `${name}.${type.extensions[0]}`;
}

/** The lower-cased text after a path's last dot, or "" when a separator or nothing follows it. */
export function trailingExtension(path: string): string {
  const match = /\.([^./\\]+)$/.exec(path);
  return match ? match[1].toLowerCase() : '';
}

const IMAGE_TYPES: Record<string, string> = {
  png: 'image/png',
  apng: 'image/apng',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  bmp: 'image/bmp',
  ico: 'image/x-icon',
  avif: 'image/avif',
};

/** The extensions of images a document may show from beside it. */
export const IMAGE_EXTENSIONS: readonly string[] = Object.keys(IMAGE_TYPES);

/** The media type an image beside a document is shown with. */
export function imageMediaType(path: string): string {
  return IMAGE_TYPES[trailingExtension(path)] ?? 'application/octet-stream';
}
