#pragma once
// Small building blocks of the personnel windows: buttons by name, a grid
// over a dataset that keeps the dataset's current record in step and masks
// personal data without the right, controls bound to the fields of a
// dataset's current record, the module-window frame and the message boxes.
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <functional>

namespace ktv::personnel {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption);
QToolButton *makeToolButton(QWidget *parent, const char *name, const QString &caption, bool checkable = false);
QLabel *makeLabel(QWidget *parent, const QString &caption);
// A small calendar button for a date text: the date chosen on it goes into
// `target` in the system's short date format. Named target's name + "Calendar".
QToolButton *makeCalendarButton(QWidget *parent, QLineEdit *target);

void info(QWidget *parent, const QString &text, const QString &title = QStringLiteral("Travok人事管理"));
void error(QWidget *parent, const QString &text, const QString &title = QStringLiteral("Travok人事管理"));
void warning(QWidget *parent, const QString &text, const QString &title = QStringLiteral("Travok人事管理"));
bool ask(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::Question,
         const QString &title = QStringLiteral("Travok人事管理"));

// A grid model that shows personal data masked unless `showPersonal` says
// otherwise.
class PersonnelGridModel : public DatasetModel {
    Q_OBJECT
public:
    PersonnelGridModel(Dataset *ds, QObject *parent = nullptr) : DatasetModel(ds, parent) {}
    std::function<bool()> showPersonal;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    TDBGrid(QWidget *parent, const char *name, Dataset *ds, const QList<DatasetModel::Column> &columns = {});
    PersonnelGridModel *gridModel() const { return m_model; }
    Dataset *dataset() const { return m_ds; }
signals:
    void recordDoubleClicked();
private:
    void follow();
    Dataset *m_ds;
    PersonnelGridModel *m_model;
    bool m_moving = false;
};

// Shows the record as a masked text with no way to change it.
void setMaskedEdit(QLineEdit *edit, bool masked);

// Controls bound to fields of a dataset's current record. A change the user
// makes puts the record into editing and sets the field; a field set in
// code shows in its control. Fields named personal are shown masked and
// read-only while personal data is hidden, so a save never writes them.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(Dataset *ds, QObject *parent);
    ~FieldBinder() override;
    void bind(QLineEdit *w, const QString &field);
    void bind(QComboBox *w, const QString &field);
    void bind(QCheckBox *w, const QString &field);
    void bind(QPlainTextEdit *w, const QString &field);
    void bind(QDateEdit *w, const QString &field);          // a date text "yyyy-MM-dd"; the minimum shows empty
    void bindPhoto(QLabel *w, const QString &field);        // a picture's bytes
    void setHidePersonal(bool hide) { m_hidePersonal = hide; refresh(); }
    bool hidePersonal() const { return m_hidePersonal; }
    void refresh();
    void refreshField(const QString &field);
    Dataset *dataset() const { return m_ds; }
    QWidget *control(const QString &field) const;
private:
    struct Entry { QString field; QPointer<QWidget> widget; };
    void write(const QString &field, const QVariant &value);
    void show(const Entry &e);
    Dataset *m_ds;
    QList<Entry> m_entries;
    bool m_refreshing = false;
    bool m_hidePersonal = false;
};

// A module window: borderless, filling the main window's grey area.
class TModuleForm : public QWidget {
    Q_OBJECT
public:
    explicit TModuleForm(QWidget *owner, const char *name);
    // Closes and frees the window ("关闭").
    void closeModule();
signals:
    void moduleClosed();
};

} // namespace ktv::personnel
