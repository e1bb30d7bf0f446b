#pragma once

#include <QDialog>

class QLabel;

// The 3D view of a calculated lens: the scene file ViewFile is opened with
// the system's VRML viewer (started by absolute path with the file as its
// one argument, never through a shell); without a viewer the window says so.
class TGlas3D : public QDialog
{
    Q_OBJECT

public:
    explicit TGlas3D(QWidget *parent = nullptr, QString viewer = QStringLiteral("/usr/bin/view3dscene"));

    QString ViewFile;
    QLabel *WebBrowser1 = nullptr; // where the view's state is told
    // Whether the viewer was started for the last showing.
    bool viewerStarted() const { return m_started; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_viewer;
    bool m_started = false;
};
