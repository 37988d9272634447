#pragma once
// TfrmMain: the configuration program's main window. Three sheets of large
// icons, each entry opening one master-data dialog modally, and the help
// text of the selected entry of the first sheet.
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <functional>

namespace ktv::config {

class TDMod;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QListWidget *ListView1, *ListView2, *ListView3;
    QLabel *LabelDesc;

    // The entries of a sheet: caption and what a double click opens.
    struct Entry { QString caption; std::function<void(TfrmMain *)> open; };
    static QList<Entry> sheet1();
    static QList<Entry> sheet2();
    static QString helpText(int index);   // "" for entries without one

public slots:
    void FormCreate();
    void ListView1DblClick();
    void ListView1Change();
    void ListView1Resize();
    void ListView2DblClick();
    void ListView3DblClick();
    void OpenOperUserDialog(int kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *sheet(const QString &caption, const char *name, const QList<Entry> &entries, int iconBase);
    TDMod *m_dm;
};

} // namespace ktv::config
