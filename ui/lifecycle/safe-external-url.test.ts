import { expect, it } from 'vitest';
import { safeExternalUrl } from './safe-external-url';

it.each([
  ['//example.com/page', 'https://example.com/page'],
  ['https://example.com/a?b=c', 'https://example.com/a?b=c'],
  ['HTTP://example.com', 'HTTP://example.com'],
  ['tel:+15551234', 'tel:+15551234'],
  ['mailto:a@example.com', 'mailto:a@example.com'],
  ['mailto:a@example.com?subject=Hello there&body=Hi you&attach=/etc/passwd', 'mailto:a@example.com?subject=Hello%20there&body=Hi%20you'],
  ['mailto:a@example.com?CC=b@example.com&x=1', 'mailto:a@example.com?CC=b%40example.com'],
  ['mailto:a@example.com?attach=secret', 'mailto:a@example.com'],
  ['mailto:a@example.com?subject=1+1', 'mailto:a@example.com?subject=1%201'],
  ['mailto:a@example.com?subject=a%2Bb', 'mailto:a@example.com?subject=a%2Bb'],
  ['file:///C:/Windows/system32/calc.exe', null],
  ['javascript:alert(1)', null],
  ['http:example.com', null],
  ['https:/example.com', null],
  ['ftp://example.com', null],
  ['relative/page.md', null],
  ['https://example.com/\r\nHost: evil', null],
])('%s → %s', (url, expected) => expect(safeExternalUrl(url)).toBe(expected));
