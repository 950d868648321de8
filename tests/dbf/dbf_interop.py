#!/usr/bin/python3
"""Writes and reads Visual FoxPro tables with the Python dbf module, for the codec's tests.

  dbf_interop.py write DIR   writes DIR/py866.dbf and DIR/py1251.dbf (with their .fpt memo
                             files) and prints what the module reads back from them, as JSON
  dbf_interop.py read FILE   prints the rows of FILE as JSON

Each row is a JSON list: text with trailing blanks removed, numbers, booleans, dates as
"YYYY-MM-DD" and date-times as "YYYY-MM-DDTHH:MM:SS.mmm" ("" when empty).
"""
import datetime
import decimal
import json
import os
import sys

import dbf

SPEC = ('NAME C(30); AMOUNT N(10,2); BORN D; OK L; NOTE M; CNT I; STAMP T; REAL B; MONEY Y')

ROWS = [
    ('Иванов Пётр Ёжиков', 1234.56, datetime.date(1987, 6, 5), True,
     'Примечание на русском языке\r\nвторая строка: №5, "кавычки"', 42,
     datetime.datetime(2021, 3, 4, 5, 6, 7, 890000), 3.141592653589793, decimal.Decimal('12.5')),
    ('Сидорова', -0.5, datetime.date(2000, 2, 29), False, 'Ъъ Ээ Юю Яя', -7,
     datetime.datetime(1999, 12, 31, 23, 59, 59, 0), -2.25, decimal.Decimal('-1234.25')),
    ('', 0, None, False, '', 0, None, 0.0, decimal.Decimal('0')),
]


def plain(value):
    if value is None:
        return ''
    if isinstance(value, bool):
        return value
    if isinstance(value, datetime.datetime):
        return value.isoformat(timespec='milliseconds')
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, (int, float)):
        return value
    return str(value).rstrip(' ')


def rows_of(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        return [[plain(v) for v in record] for record in table]
    finally:
        table.close()


def write(folder):
    result = {}
    for name, codepage in (('py866.dbf', 'cp866'), ('py1251.dbf', 'cp1251')):
        path = os.path.join(folder, name)
        table = dbf.Table(path, SPEC, dbf_type='vfp', codepage=codepage)
        table.open(dbf.READ_WRITE)
        for row in ROWS:
            table.append(row)
        table.close()
        result[name] = rows_of(path)
    return result


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('write', 'read'):
        sys.stderr.write(__doc__)
        return 2
    if sys.argv[1] == 'write':
        out = write(sys.argv[2])
    else:
        out = rows_of(sys.argv[2])
    sys.stdout.write(json.dumps(out, ensure_ascii=False))
    return 0


if __name__ == '__main__':
    sys.exit(main())
