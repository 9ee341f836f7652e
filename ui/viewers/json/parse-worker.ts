import { serveParseRequests } from '../background-parser';
import { answerJsonRequest } from './worker-protocol';

serveParseRequests(answerJsonRequest);
