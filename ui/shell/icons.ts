/** The UI's own line icons, drawn on a 24-unit grid with round 1.75-unit strokes. */
export const ICONS = {
  'folder-open': [
    'M3 17V6.5A1.5 1.5 0 0 1 4.5 5h4l2 2h6A1.5 1.5 0 0 1 18 8.5V10',
    'M3 17l2.4-6.1A1.5 1.5 0 0 1 6.8 10H20a1 1 0 0 1 .94 1.34l-2.2 6a1.5 1.5 0 0 1-1.4 1H4.3A1.3 1.3 0 0 1 3 17z',
  ],
  save: ['M5 4h11.5L20 7.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z', 'M8 4v4.5h7V4', 'M7.5 20v-6h9v6'],
  sidebar: ['M4 5h16a1 1 0 0 1 1 1v12a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z', 'M9 5v14'],
  book: ['M3.5 5.5A1.5 1.5 0 0 1 5 4h5.5A1.5 1.5 0 0 1 12 5.5V20a2 2 0 0 0-2-2H3.5z', 'M20.5 5.5A1.5 1.5 0 0 0 19 4h-5.5A1.5 1.5 0 0 0 12 5.5V20a2 2 0 0 1 2-2h6.5z'],
  pencil: ['M15.5 4.5l4 4L8 20H4v-4z', 'M13.5 6.5l4 4'],
  columns: ['M4 5h16a1 1 0 0 1 1 1v12a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z', 'M12 5v14'],
  sliders: ['M4 7h9', 'M17 7h3', 'M4 17h3', 'M11 17h9', 'M15 5v4', 'M9 15v4'],
  more: ['M5.5 11.1a.9.9 0 1 0 0 1.8a.9.9 0 1 0 0-1.8z', 'M12 11.1a.9.9 0 1 0 0 1.8a.9.9 0 1 0 0-1.8z', 'M18.5 11.1a.9.9 0 1 0 0 1.8a.9.9 0 1 0 0-1.8z'],
  x: ['M6 6l12 12', 'M18 6L6 18'],
  close: ['M7 7l10 10', 'M17 7L7 17'],
  search: ['M11 4a7 7 0 1 0 0 14a7 7 0 1 0 0-14z', 'M20 20l-4-4'],
  file: ['M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z', 'M14 3v5h5'],
  'file-plus': ['M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z', 'M14 3v5h5', 'M12 11v6', 'M9 14h6'],
  // A prompt, not the Mac command key: the key's sign would name a modifier this platform lacks.
  command: ['M5 7l5 5-5 5', 'M12 17h7'],
  printer: ['M7 9V4h10v5', 'M7 17H5a1 1 0 0 1-1-1v-6a1 1 0 0 1 1-1h14a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1h-2', 'M7 14h10v6H7z'],
  download: ['M12 4v11', 'M7 10l5 5 5-5', 'M5 20h14'],
  code: ['M9 8l-4 4 4 4', 'M15 8l4 4-4 4'],
  table: ['M4 5h16v14H4z', 'M4 10h16', 'M4 15h16', 'M10 5v14'],
  image: ['M4 5h16v14H4z', 'M4 16l4.5-4.5 3.5 3.5 2.5-2.5L20 18', 'M15.5 9.5h.01'],
  diagram: ['M4 4h6v5H4z', 'M14 15h6v5h-6z', 'M7 9v3.5A1.5 1.5 0 0 0 8.5 14H17v1'],
  keyboard: ['M3 6h18v12H3z', 'M7 10h.01', 'M11 10h.01', 'M15 10h.01', 'M8 14h8'],
  alert: ['M12 4L2.5 20h19z', 'M12 10v4', 'M12 17h.01'],
  folder: ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'],
  check: ['M5 12.5l4.5 4.5L19 7.5'],
  braces: [
    'M9 4H8a2 2 0 0 0-2 2v3.5A2.5 2.5 0 0 1 3.5 12 2.5 2.5 0 0 1 6 14.5V18a2 2 0 0 0 2 2h1',
    'M15 4h1a2 2 0 0 1 2 2v3.5a2.5 2.5 0 0 0 2.5 2.5 2.5 2.5 0 0 0-2.5 2.5V18a2 2 0 0 1-2 2h-1',
  ],
  markdown: ['M3 6h18v12H3z', 'M6.5 15V9l2.5 3 2.5-3v6', 'M16.5 9v6', 'M14.5 13l2 2 2-2'],
  list: ['M9 6h11', 'M9 12h11', 'M9 18h11', 'M4.5 6h.01', 'M4.5 12h.01', 'M4.5 18h.01'],
  'check-square': ['M5 4h14a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z', 'M8 12l3 3 5-6'],
  minus: ['M5 12h14'],
  chevron: ['M10 7l5 5-5 5'],
  plus: ['M12 5v14', 'M5 12h14'],
} as const satisfies Record<string, readonly string[]>;

export type IconName = keyof typeof ICONS;
