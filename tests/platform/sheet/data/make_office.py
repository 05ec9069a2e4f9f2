#!/usr/bin/python3
# Saves through a headless LibreOffice (Debian's python3-uno): the formulas workbook as .xlsx,
# .xls and .ods (a headless .ods keeps no active sheet, so there the visible decoy goes and the
# hidden sheet stays), and the statement with a password as .xlsx, .xls and .ods.
# make_office.py PIPE_NAME
import os
import sys
import time

import uno
from com.sun.star.beans import NamedValue, PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def url(name):
    return uno.systemPathToFileUrl(os.path.join(HERE, name))


pipe = sys.argv[1]
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(150):
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except Exception:
        time.sleep(0.2)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

# Formula results recalculated before saving, as a save from the program's window does.
doc = desktop.loadComponentFromURL(url("xlsxwriter-formulas.xlsx"), "_blank", 0, (prop("Hidden", True),))
doc.calculateAll()
doc.storeToURL(url("libreoffice.xlsx"), (prop("FilterName", "Calc MS Excel 2007 XML"),))
doc.storeToURL(url("libreoffice.xls"), (prop("FilterName", "MS Excel 97"),))
doc.getSheets().removeByName("Capa")
doc.storeToURL(url("libreoffice.ods"), (prop("FilterName", "calc8"),))
doc.close(True)

doc = desktop.loadComponentFromURL(url("xlsxwriter.xlsx"), "_blank", 0, (prop("Hidden", True),))
ooxml = uno.Any("[]com.sun.star.beans.NamedValue",
                (NamedValue("OOXPassword", "segredo"), NamedValue("CryptoType", "Standard")))
doc.storeToURL(url("password.xlsx"), (prop("FilterName", "Calc MS Excel 2007 XML"),
                                      PropertyValue("EncryptionData", 0, ooxml, 0)))
for name, filter_name in (("password.xls", "MS Excel 97"), ("password.ods", "calc8")):
    doc.storeToURL(url(name), (prop("FilterName", filter_name), prop("Password", "segredo")))
doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
