const mailFields = new Set(['to', 'cc', 'bcc', 'subject', 'body']);

// A URL handed to the operating system's opener must not smuggle line breaks or other
// control characters into whatever command line or protocol handler receives it.
const controlCharacter = /[\u0000-\u001f\u007f]/;

/**
 * The last check before a link leaves the application: returns the URL to open in the
 * system's handler, or null when it must not be opened. Mail links keep only the address
 * fields, subject and body, so a document cannot attach files or set arbitrary headers.
 */
export function safeExternalUrl(url: string): string | null {
  if (controlCharacter.test(url)) return null;
  const absolute = url.startsWith('//') ? `https:${url}` : url;
  if (/^(https?:\/\/|tel:)/i.test(absolute)) return absolute;
  if (/^mailto:/i.test(absolute)) return safeMailto(absolute);
  return null;
}

function safeMailto(url: string): string {
  const queryStart = url.indexOf('?');
  if (queryStart < 0) return url;
  const head = url.slice(0, queryStart);
  const kept = new URLSearchParams();
  for (const [name, value] of new URLSearchParams(url.slice(queryStart + 1))) {
    if (mailFields.has(name.toLowerCase())) kept.append(name, value);
  }
  // Mail clients differ on "+" in mailto queries; "%20" is read as a space by all of them.
  const query = kept.toString().replace(/\+/g, '%20');
  return query === '' ? head : `${head}?${query}`;
}
