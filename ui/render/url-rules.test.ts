import { describe, expect, it } from 'vitest';
import { isAllowedImageSrc, isExternalLink, isRemoteUrl } from './url-rules';

describe('isExternalLink', () => {
  it.each([
    ['https://example.com', true],
    ['HTTP://example.com', true],
    ['mailto:a@example.com', true],
    ['tel:+123', true],
    ['//example.com/page', true],
    ['other.md', false],
    ['#h-intro', false],
    ['/abs/path.md', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['', false],
  ])('%s → %s', (url, expected) => expect(isExternalLink(url)).toBe(expected));
});

describe('isAllowedImageSrc', () => {
  it.each([
    ['https://example.com/a.png', true],
    ['//cdn.example.com/a.png', true],
    ['data:image/png;base64,AAAA', true],
    ['DATA:IMAGE/svg+xml,<svg/>', true],
    ['blob:https://app/1234', true],
    ['data:text/html,<script>', false],
    ['images/a.png', false],
    ['C:\\pictures\\a.png', false],
    ['file:///a.png', false],
  ])('%s → %s', (url, expected) => expect(isAllowedImageSrc(url)).toBe(expected));
});

describe('isRemoteUrl', () => {
  it.each([
    ['', false],
    ['images/a.png', false],
    ['../a.png', false],
    ['/root.png', false],
    ['C:\\pictures\\a.png', false],
    ['data:image/png;base64,AAAA', false],
    ['blob:https://example.com/1', false],
    ['http://document.invalid/a.png', false],
    ['https://example.com/a.png', true],
    ['//example.com/a.png', true],
    ['\\\\example.com\\a.png', true],
    ['http:example.com', true],
    ['https:example.com', true],
    ['ftp://example.com/a', true],
    ['wss://example.com/socket', true],
    ['http://document.invalid:8080/a.png', true],
    ['http://[::1', false],
  ])('%s → %s', (url, expected) => expect(isRemoteUrl(url)).toBe(expected));
});
