#pragma once

#include "ShapeFileImport.h"

#include <QDialog>

#include <memory>

class QFileDialog;
class WidgetsWhenShown;
namespace Ui {
class TImportShapeFile;
}

// A frame shape taken from a file of another system. A stored record or an
// OMA file is taken at once; a job, dBASE or SQLite file lists its jobs, and
// a double-clicked job is taken. The dialog closes when a shape was taken;
// what cannot be read is reported and leaves the dialog open with nothing
// taken. Its widgets are made when it is first shown or first needed.
class TImportShapeFile : public QDialog
{
    Q_OBJECT

public:
    explicit TImportShapeFile(QWidget *parent = nullptr);
    ~TImportShapeFile() override;

    // Results; empty ShapeDataOMA when nothing was taken. Cleared at every
    // show and every import.
    ShapeFileResult Result;
    // The jobs of the last job, dBASE or SQLite file.
    ShapeJobList ShapeList;

    // Shows the dialog modally and gives what was taken.
    ShapeFileResult Import();

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void GetTranslations();
    // Asks for the file and reads it.
    void BtImportShapeClick();
    // Reads the file as its extension says (a file dialog's answer).
    void ImportFile(const QString &path);
    // Takes the job of the current list line.
    void ShapeListBoxDblClick();

    // The file dialog, made when first needed.
    QFileDialog *FileOpenDialog1();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void FormShow();
    void clearResults();
    void failed(const QString &message);

    std::unique_ptr<Ui::TImportShapeFile> ui;
    QFileDialog *m_fileDialog = nullptr;
    WidgetsWhenShown *m_widgets;
};
