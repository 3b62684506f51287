"""Builds and inspects workbooks for the tests with the spreadsheet libraries users meet.

make-team PATH      two sheets "Team" and "Team2" (openpyxl for .xlsx, xlwt for .xls)
make-one PATH       one sheet
make-big PATH N     one sheet of N recipients
make-names PATH     one sheet of names with line breaks (Alt+Enter) and a comma
make-dates PATH     one sheet of name cells that are dates, times and numbers with formats
make-raw PATH KIND  a hand-made .xlsx: rich, entity, huge, blanks
inspect PATH        the first sheet of a written workbook, read by openpyxl, as JSON
cells PATH          a written recipient file as a spreadsheet user's tools read it, as JSON
                    rows of [value, type] pairs: .csv by Python's csv, .txt with a Tab
                    delimiter, a workbook by openpyxl (type "s" text, "f" formula, ...)
"""
import json
import sys
import zipfile

TEAM = [
    ("Ann Lee", "ann@example.com"),
    ("Jörg Müller", "joerg@example.de"),
    (42, "num@example.com"),
    (None, "bonly@example.com"),
    ("Bad Row", "not-an-address"),
]
TEAM2 = [
    ("Bob Stone", "bob@example.com"),
    ("dee@example.net", None),
]
NAMES = [
    ("Ann\nLee", "ann@example.com"),
    ("Smith, John", "john@example.org"),
    ("Dee", "dee@example.net"),
]
FORMATTED_EMPTY_ROWS = range(8, 13)
# A name cell's value and number format, as a user's spreadsheet program leaves them.
DATES = [
    ("date", "yyyy-mm-dd"),
    ("datetime", "d mmmm yyyy h:mm AM/PM"),
    (123.5, "#,##0.00"),
    (42, "General"),
    (42, "0.0E+00"),
]


def write_dates(path):
    import datetime
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Dates"
    for r, (value, form) in enumerate(DATES, start=1):
        if value == "date":
            value = datetime.date(2026, 12, 15)
        elif value == "datetime":
            value = datetime.datetime(2026, 12, 15, 14, 5, 9)
        cell = sheet.cell(row=r, column=1, value=value)
        cell.number_format = form
        sheet.cell(row=r, column=2, value="d%d@example.com" % r)
    book.save(path)


def write_xlsx(path, sheets):
    import openpyxl
    from openpyxl.styles import Font
    book = openpyxl.Workbook()
    book.remove(book.active)
    for title, rows in sheets:
        sheet = book.create_sheet(title)
        for r, (a, b) in enumerate(rows, start=1):
            if a is not None:
                sheet.cell(row=r, column=1, value=a)
            if b is not None:
                sheet.cell(row=r, column=2, value=b)
        for r in FORMATTED_EMPTY_ROWS:
            sheet.cell(row=r, column=1).font = Font(bold=True)
    book.save(path)


def write_xls(path, sheets):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    bold = xlwt.easyxf("font: bold on")
    for title, rows in sheets:
        sheet = book.add_sheet(title)
        for r, (a, b) in enumerate(rows):
            if a is not None:
                sheet.write(r, 0, a)
            if b is not None:
                sheet.write(r, 1, b)
        for r in FORMATTED_EMPTY_ROWS:
            sheet.write(r - 1, 0, None, bold)
    book.save(path)


def write(path, sheets):
    (write_xls if path.lower().endswith(".xls") else write_xlsx)(path, sheets)


RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
BOOK = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Raw" sheetId="1" r:id="rId1"/>'
        '<sheet name="Chart" sheetId="2" r:id="rId2"/></sheets></workbook>')
BOOK_RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/worksheet" Target="worksheets/sheet1.xml"/>'
             '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/chartsheet" Target="chartsheets/sheet1.xml"/>'
             '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
SHARED = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space="preserve">ch &amp; Co</t></r>'
          '<rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>'
          '<si><t>rich@example.com</t></si></sst>')
SHEET = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
         '<row r="2"><c r="A2" t="inlineStr"><is><t>In_x000D_\nline _x005F_x0041_</t></is></c>'
         '<c r="B2" t="inlineStr"><is><t>inline@example.com</t></is></c></row>'
         '<row r="3"><c r="A3"><v>42.0</v></c><c r="B3" t="str"><v>n@example.com</v></c>'
         '<c r="C3" t="s"><v>1</v></c></row>'
         '<row r="5"><c r="A5" t="b"><v>1</v></c><c r="B5" t="s"><v>99</v></c></row>'
         '</sheetData></worksheet>')


def write_raw(path, kind):
    sheet = SHEET
    if kind == "entity":
        sheet = ('<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">'
                 '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>' + sheet.split("?>", 1)[1]
                 .replace("<v>42.0</v>", "<v>&b;</v>"))
    elif kind == "huge":
        row = '<row><c t="inlineStr"><is><t>x@example.com</t></is></c></row>'
        sheet = sheet.replace("</sheetData>", row * 200000 + "</sheetData>")
    elif kind == "blanks":
        sheet = sheet.replace("</sheetData>", " " * (6 << 20) + "</sheetData>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", BOOK)
        z.writestr("xl/_rels/workbook.xml.rels", BOOK_RELS)
        z.writestr("xl/sharedStrings.xml", SHARED)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def inspect(path):
    import openpyxl
    with open(path, "rb") as f:
        book = openpyxl.load_workbook(f)
    sheet = book.worksheets[0]
    rows = [[c.value for c in row[:2]] for row in sheet.iter_rows()]
    a1 = sheet.cell(row=1, column=1).font
    b1 = sheet.cell(row=1, column=2).font
    dims = sheet.column_dimensions
    print(json.dumps({
        "sheets": book.sheetnames,
        "rows": rows,
        "fonts": [a1.name, a1.sz, b1.name, b1.sz],
        "widths": [dims["A"].width, dims["B"].width],
    }))


def cells(path):
    if path.endswith((".xlsx", ".xls")):
        import openpyxl
        with open(path, "rb") as f:
            sheet = openpyxl.load_workbook(f).worksheets[0]
        rows = [[[c.value, c.data_type] for c in row] for row in sheet.iter_rows()]
    else:
        import csv
        with open(path, newline="", encoding="utf-8") as f:
            delimiter = "," if path.endswith(".csv") else "\t"
            rows = [[[v, "s"] for v in row] for row in csv.reader(f, delimiter=delimiter)]
    print(json.dumps({"rows": rows}))


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "make-team":
        write(path, [("Team", TEAM), ("Team2", TEAM2)])
    elif command == "make-one":
        write(path, [("Only", TEAM)])
    elif command == "make-names":
        write(path, [("Names", NAMES)])
    elif command == "make-dates":
        write_dates(path)
    elif command == "make-big":
        n = int(sys.argv[3])
        write_xlsx(path, [("Big", [("Person %d" % i, "p%d@example.com" % i) for i in range(n)])])
    elif command == "make-raw":
        write_raw(path, sys.argv[3])
    elif command == "inspect":
        inspect(path)
    elif command == "cells":
        cells(path)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
