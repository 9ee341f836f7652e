import type { Settings, Spacing } from '../settings/settings-record';

const leadings: Record<Spacing, number> = { compact: 1.5, comfortable: 1.7, airy: 1.9 };

/** The reading column's custom properties for the settings, shared by the reader and the export. */
export interface ReadingProperties {
  size: string;
  measure: string;
  leading: number;
  serif: boolean;
}

export function readingProperties(settings: Pick<Settings, 'font' | 'fontSize' | 'lineWidth' | 'spacing'>): ReadingProperties {
  return {
    size: `${settings.fontSize}px`,
    measure: `${settings.lineWidth}ch`,
    leading: leadings[settings.spacing],
    serif: settings.font === 'serif',
  };
}
