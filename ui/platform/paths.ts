/** The last component of a path split at either separator, or the whole path when that is empty. */
export function lastComponent(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name === '' ? path : name;
}

/** Everything before the last separator, or the whole path when the separator is first or missing. */
export function folderOf(path: string): string {
  const separator = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return separator > 0 ? path.slice(0, separator) : path;
}

/** The path's UTF-8 bytes as lower-case hexadecimal, two digits per byte. */
export function hexUtf8(path: string): string {
  let hex = '';
  for (const byte of new TextEncoder().encode(path)) hex += byte.toString(16).padStart(2, '0');
  return hex;
}

/** A link target without its query and fragment, percent-decoded when that is possible. */
export function decodeLink(target: string): string {
  const path = target.split(/[?#]/, 1)[0];
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}
