import hljs from 'highlight.js/lib/core';
import bash from 'highlight.js/lib/languages/bash';
import c from 'highlight.js/lib/languages/c';
import cpp from 'highlight.js/lib/languages/cpp';
import csharp from 'highlight.js/lib/languages/csharp';
import css from 'highlight.js/lib/languages/css';
import dart from 'highlight.js/lib/languages/dart';
import diff from 'highlight.js/lib/languages/diff';
import dockerfile from 'highlight.js/lib/languages/dockerfile';
import go from 'highlight.js/lib/languages/go';
import graphql from 'highlight.js/lib/languages/graphql';
import ini from 'highlight.js/lib/languages/ini';
import java from 'highlight.js/lib/languages/java';
import javascript from 'highlight.js/lib/languages/javascript';
import json from 'highlight.js/lib/languages/json';
import kotlin from 'highlight.js/lib/languages/kotlin';
import lua from 'highlight.js/lib/languages/lua';
import makefile from 'highlight.js/lib/languages/makefile';
import markdown from 'highlight.js/lib/languages/markdown';
import php from 'highlight.js/lib/languages/php';
import plaintext from 'highlight.js/lib/languages/plaintext';
import powershell from 'highlight.js/lib/languages/powershell';
import properties from 'highlight.js/lib/languages/properties';
import python from 'highlight.js/lib/languages/python';
import r from 'highlight.js/lib/languages/r';
import ruby from 'highlight.js/lib/languages/ruby';
import rust from 'highlight.js/lib/languages/rust';
import scss from 'highlight.js/lib/languages/scss';
import shell from 'highlight.js/lib/languages/shell';
import sql from 'highlight.js/lib/languages/sql';
import swift from 'highlight.js/lib/languages/swift';
import typescript from 'highlight.js/lib/languages/typescript';
import xml from 'highlight.js/lib/languages/xml';
import yaml from 'highlight.js/lib/languages/yaml';
import type { ColourAnswer, ColourRequest } from './colour-messages';

const languages = {
  bash,
  c,
  cpp,
  csharp,
  css,
  dart,
  diff,
  dockerfile,
  go,
  graphql,
  ini,
  java,
  javascript,
  json,
  kotlin,
  lua,
  makefile,
  markdown,
  php,
  plaintext,
  powershell,
  properties,
  python,
  r,
  ruby,
  rust,
  scss,
  shell,
  sql,
  swift,
  typescript,
  xml,
  yaml,
};

// Registered after every language so that they win over the definitions' own aliases:
// "console" then names bash rather than the terminal-transcript language.
const aliasGroups: [string[], string][] = [
  [['toml'], 'ini'],
  [['sh', 'zsh', 'console'], 'bash'],
  [['jsonc', 'json5'], 'json'],
  [['vue', 'svelte'], 'xml'],
];

const highlighter = hljs.newInstance();
for (const [name, definition] of Object.entries(languages)) highlighter.registerLanguage(name, definition);
for (const [aliases, languageName] of aliasGroups) highlighter.registerAliases(aliases, { languageName });

/** Whether a lower-cased language word names a registered language or alias. */
export function knowsLanguage(language: string): boolean {
  return highlighter.getLanguage(language) !== undefined;
}

/** Colours code as the highlighter's HTML; malformed input is coloured as far as it goes. */
export function highlightCode(text: string, language: string): string {
  return highlighter.highlight(text, { language, ignoreIllegals: true }).value;
}

/** The colouring worker's answer to a block. */
export function colourAnswer({ id, language, text }: ColourRequest): ColourAnswer {
  return { kind: 'coloured', id, html: knowsLanguage(language) ? highlightCode(text, language) : null };
}
