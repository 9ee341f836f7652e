import { createPublication } from '../publication';
import { parseJsonInBackground } from './background-parse';
import { jsonState } from './json-state.svelte';
import { jsonFormat } from './parse-trigger';

/** The UI's one JSON parse trigger and its connection to the shell. */
export const jsonPublication = createPublication(jsonState, jsonFormat, parseJsonInBackground);
