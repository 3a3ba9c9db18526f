#!/usr/bin/env python3
# How often a page in a legacy charset is valid UTF-8 (which would make the
# UTF-8-wins rule misread it), and how many UTF-8 pages a stale declaration
# would garble without the rule, over the HTML pages of python3.11-doc.
import glob
pages = glob.glob('/usr/share/doc/python3.11/html/**/*.html', recursive=True)
def valid(b):
    try: b.decode('utf-8', 'strict'); return True
    except UnicodeDecodeError: return False
nonascii = 0; stats = {}
for p in pages:
    b = open(p, 'rb').read()
    t = b.decode('utf-8')
    if not any(ord(c) > 127 for c in t): continue
    nonascii += 1
    for enc in ['cp1252', 'iso-8859-2', 'gb2312', 'gbk', 'shift_jis', 'euc-kr', 'big5', 'koi8-r', 'cp1251']:
        lb = t.encode(enc, 'replace')  # characters the charset lacks become '?'
        s = stats.setdefault(enc, [0, 0, 0])
        if any(x > 127 for x in lb):
            s[0] += 1
            if valid(lb): s[1] += 1
        # the stale case: UTF-8 bytes decoded as the declared charset without the rule
        if b.decode(enc, 'replace') != t: s[2] += 1
print(len(pages), 'pages,', nonascii, 'with non-ASCII text')
for enc, (legacy, falsepos, mojibake) in stats.items():
    print(f'{enc}: {legacy} pages keep non-ASCII bytes in it; {falsepos} of them are valid UTF-8; '
          f'{mojibake} UTF-8 pages misread if the stale label were obeyed')
