import { expect, it } from 'vitest';
import { filterInlineStyle, refersOutside } from './css-rules';

it.each([
  ['color: red; position: fixed', 'color:red'],
  ['COLOR : Red ;; text-align:center', 'color:Red;text-align:center'],
  ['background-image: url(https://t.example/p.gif)', ''],
  ['color: red !important', ''],
  ['position: relative; top: 2px', 'position:relative;top:2px'],
  ['position: absolute', ''],
  ['position: STATIC', 'position:STATIC'],
  ['width: expression(alert(1))', ''],
  ['font-family: "Segoe UI", sans-serif', 'font-family:"Segoe UI", sans-serif'],
  ['color: rgb(1, 2, 3)', 'color:rgb(1, 2, 3)'],
  ['color:', ''],
  ['color: red; behavior: url(x.htc)', 'color:red'],
  ['width: calc(100% - 2px)', 'width:calc(100% - 2px)'],
  ['color: javascript', ''],
  ['color: \\72 ed', ''],
  ['color: red/**/', ''],
  ['fill: url(#grad)', ''],
  ['opacity: 0.5; -moz-binding: x', 'opacity:0.5'],
  ['no colon here', ''],
])('filterInlineStyle(%j) = %j', (style, expected) => expect(filterInlineStyle(style)).toBe(expected));

it.each([
  ['url(#grad)', false],
  ['url( "#grad" )', false],
  ["url('#a')", false],
  ['red', false],
  ['url(https://t.example/x)', true],
  ['URL (  "https://t.example/x")', true],
  ["url('//t.example/x')", true],
  ['url(data:image/png;base64,AA)', true],
  ['\\75 rl(https://t.example/x)', true],
  ['u\\rl(https://t.example/x)', true],
  ['url(', true],
])('refersOutside(%j) = %s', (value, expected) => expect(refersOutside(value)).toBe(expected));
