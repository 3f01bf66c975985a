/*
 * Puts widget-based handlers behind the Dialogs seam. InstallWidgetDialogs installs three of them:
 * one for message boxes, one for yes/no questions and one for open and save dialogs, each parented
 * to the active window. QtFileFilter turns the program's "description|pattern" filter into the
 * form the Qt file dialog takes. Until the install runs, Dialogs writes messages and questions to
 * stderr and cancels file dialogs.
 */
#include "app/WidgetDialogs.h"

#include "core/Dialogs.h"
#include "core/Numbers.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QDir>

QString QtFileFilter(const QString& filter)
{
    // "description|pattern|description|pattern" becomes "description (pattern);;...". A
    // description that already ends with its pattern in brackets ("config file(*.cfg)") is
    // what the dialog shows, and how it finds the pattern.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs; an empty filter, or a last description without its pattern, adds
    // nothing.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString shown = TrimText(parts[i]);
        // For example, "Text|*.txt" becomes "Text (*.txt)", while "config file(*.cfg)|*.cfg" keeps
        // its description as it stands.
        out << (shown.endsWith(QLatin1Char('(') + parts[i + 1] + QLatin1Char(')'))
                    ? shown
                    : QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    }
    return out.join(QStringLiteral(";;"));
}

void InstallWidgetDialogs()
{
    Dialogs::SetMessageHandler([](const TMessageRequest& r) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(r.Caption);
        box.setText(r.Text);
        // Plain text, so that a path or an answer holding < or & shows as written.
        box.setTextFormat(Qt::PlainText);
        switch (r.Icon) {
        case TMsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case TMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case TMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case TMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    });
    Dialogs::SetQuestionHandler([](const TQuestionRequest& r) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(r.Caption);
        box.setText(r.Text);
        box.setTextFormat(Qt::PlainText);
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(r.Yes, QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(r.No, QMessageBox::RejectRole);
        // No is both the default and the escape button, so Enter, Esc or closing the box all
        // answer No.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    });
    Dialogs::SetFileHandler([](const TFileRequest& r) {
        QWidget* parent = QApplication::activeWindow();
        const QString start = r.FileName.isEmpty() ? r.Folder : QDir(r.Folder).filePath(r.FileName);
        // Only the save dialog takes these options; with ConfirmOverwrite false it accepts an
        // existing file without asking.
        const QFileDialog::Options options =
            r.ConfirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        return r.Save ? QFileDialog::getSaveFileName(parent, r.Caption, start, QtFileFilter(r.Filter), nullptr, options)
                      : QFileDialog::getOpenFileName(parent, r.Caption, start, QtFileFilter(r.Filter));
    });
}
