/*
 * Returns the print dialog's answer. While dialogs are scripted it is not opened: its title is
 * recorded, and the printer is altered only if a file is given.
 */
#include "mainwindow/PrintChoice.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/controls/Dialogs.h"

bool ChoosePrinter(QPrintDialog& dialog, QPrinter& printer) {
    if (!DialogScript::Active()) return dialog.exec() == QDialog::Accepted;
    DialogScript::RecordTitle(dialog.windowTitle());
    const QString file = DialogScript::TakeFile();
    if (file.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}
