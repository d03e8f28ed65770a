#!/usr/bin/env node
// Generates data/pinyin_words.tsv: the words whose reading gives other initials than their
// characters' readings in data/winpy.tsv (重庆 chong qing, where 重 alone reads zhong), with
// that reading. GetPY2 takes the longest such word at each position before it falls back to
// one character, so only the words that change a mnemonic are kept.
//
// The words come from the word dictionaries of the npm package pinyin-pro, the package that
// generate.js reads the characters' readings from; run generate.js first when that changes.
//
// Run: cd tools/winpy && npm install && node polyphones.js
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

const DATA = path.join(__dirname, '..', '..', 'data');
// The package's dictionaries of words of two to five characters.
const WORD_DICTIONARIES = ['dict2.mjs', 'dict3.mjs', 'dict4.mjs', 'dict5.mjs'];

// GetPY2's letter for a reading: its first letter, with l and r folded into n as WINPY's ranges do.
function letterOf(syllable) {
    const first = syllable[0];
    return first === 'l' || first === 'r' ? 'n' : first;
}

function plainSyllables(reading) {
    const marks = { '\u0304': 1, '\u0301': 2, '\u030C': 3, '\u0300': 4 };
    return reading.trim().split(/\s+/).map((s) => {
        let tone = 5;
        const nfd = s.normalize('NFD').toLowerCase();
        for (const c of nfd) if (marks[c]) tone = marks[c];
        return nfd.replace(/[\u0300-\u036f]/g, '') + tone;
    });
}

function characterReadings() {
    const readings = new Map();
    const lines = fs.readFileSync(path.join(DATA, 'winpy.tsv'), 'utf8').split('\n').slice(1);
    for (const line of lines) {
        const [, id, ch, py] = line.split('\t');
        if (ch && py && Number(id) > 0) readings.set(ch, py);
    }
    return readings;
}

async function main() {
    const readings = characterReadings();
    const packageDir = path.dirname(require.resolve('pinyin-pro/package.json'));
    const words = new Map();
    for (const file of WORD_DICTIONARIES) {
        const dict = (await import(pathToFileURL(path.join(packageDir, 'dist', 'esm', 'data', file)))).default;
        for (const [word, reading] of Object.entries(dict)) {
            const chars = [...word];
            const syllables = plainSyllables(reading);
            if (chars.length !== syllables.length || chars.some((c) => c.length !== 1 || !readings.has(c))) continue;
            if (!syllables.every((s) => /^[a-z]+[1-5]$/.test(s))) continue;
            const wordLetters = syllables.map(letterOf).join('');
            const charLetters = chars.map((c) => letterOf(readings.get(c))).join('');
            if (wordLetters !== charLetters) words.set(word, syllables.join(' '));
        }
    }
    const sorted = [...words.keys()].sort();
    const lines = ['word\tpinyin', ...sorted.map((w) => `${w}\t${words.get(w)}`)];
    const out = path.join(DATA, 'pinyin_words.tsv');
    fs.writeFileSync(out, lines.join('\n') + '\n');
    console.log(`${out}: ${sorted.length} words`);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
