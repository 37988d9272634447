#pragma once
// Data-aware controls: each shows one field of a dataset's current record
// and writes what the user changes into it (putting the dataset in edit
// state). They follow the dataset as it opens, scrolls, edits, inserts and
// posts, and are disabled while it has no record to show. A value the
// program sets through Dataset::setValue shows at once.
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTimeEdit>

class QButtonGroup;

namespace ktv {

struct InputRule;

// The shared money/number input: a line edit that takes only ASCII digits,
// from 0 up to the rule's maximum, with the rule's decimals (money: to the
// cent); a keystroke it refuses shows why, naming the field (kept in the
// edit's property "inputRefused"). `pattern`, when given, narrows what is
// accepted further (a percentage).
void setNumberInput(QLineEdit *edit, const InputRule &rule, const QString &pattern = {});
// The value of such an edit's text to check and bind (null while empty or
// still only ".").
QVariant numberInputValue(const QString &text);

// The source a form's controls are bound to (the data module's TDataSource).
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(Dataset *ds, QObject *parent, const QString &objectName);
    Dataset *dataSet() const { return m_ds; }
private:
    Dataset *m_ds;
};

// What a bound control has in common: the field, the refresh on every
// change of the record, and the guard that keeps its own write from
// echoing back while the user types.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(QWidget *control, Dataset *ds, const QString &field, std::function<void()> refresh);
    Dataset *dataset() const { return m_ds; }
    QString field() const { return m_field; }
    bool hasRecord() const;             // a current record or a row being inserted
    QVariant value() const;             // the field of the current record (invalid when none)
    // Writes the user's value, checked by the field's column (checkFieldInput):
    // a refused one is shown, naming the field, and nothing is written;
    // errors are shown, never thrown at the event loop.
    void write(const QVariant &value);
    bool writing() const { return m_writing; }
    void refreshNow();
private:
    QWidget *m_control;
    QPointer<Dataset> m_ds;
    QString m_field;
    std::function<void()> m_refresh;
    bool m_writing = false;
};

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    // Integer and Money are the shared money/number input (0 up; money to
    // the cent, at most kMaxAmountCents); an emptied number is stored as
    // NULL. Every value is checked by the column it is written to.
    enum Kind { Text, Integer, Money };
    DBEdit(Dataset *ds, const QString &field, QWidget *parent = nullptr, Kind kind = Text);
    FieldBinding *binding() const { return m_binding; }
    // A percentage: only 0 to 100 can be typed (to the cent for Money).
    void setPercent();
    // Whole numbers from 0 up (counts and quantities).
    void setUnsigned();
private:
    void refresh();
    Kind m_kind;
    FieldBinding *m_binding;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DBCheckBox(Dataset *ds, const QString &field, const QString &caption, QWidget *parent = nullptr);
    FieldBinding *binding() const { return m_binding; }
private:
    void refresh();
    FieldBinding *m_binding;
};

// A drop-down of the rows of another dataset: shows listField, stores keyField.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    DBLookupComboBox(Dataset *ds, const QString &field, Dataset *listSource, const QString &keyField,
                     const QString &listField, QWidget *parent = nullptr);
    FieldBinding *binding() const { return m_binding; }
    QString keyValue() const;           // the key of the entry shown ("" when none)
    void selectKey(const QString &key); // as the user would choose it
private:
    void fillList();
    void refresh();
    QPointer<Dataset> m_list;
    QString m_keyField, m_listField;
    QStringList m_keys;
    FieldBinding *m_binding;
};

// A combo of fixed entries. Editable: free text is stored as typed. Not
// editable: a drop-down list; a stored value that is not an entry is shown
// and kept until the user picks another.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    DBComboBox(Dataset *ds, const QString &field, const QStringList &items, bool editable,
               QWidget *parent = nullptr);
    FieldBinding *binding() const { return m_binding; }
    QStringList entries() const { return m_items; }
    void choose(const QString &text);   // as the user would pick or type it
    // Numeric: the entry is stored as a whole number (an empty one as NULL).
    void setNumeric(bool numeric) { m_numeric = numeric; }
private:
    void refresh();
    void store(const QString &text);
    QStringList m_items;
    bool m_numeric = false;
    FieldBinding *m_binding;
};

// A time of day stored as "HH:mm:ss".
class DBTimePicker : public QTimeEdit {
    Q_OBJECT
public:
    DBTimePicker(Dataset *ds, const QString &field, QWidget *parent = nullptr);
    FieldBinding *binding() const { return m_binding; }
private:
    void refresh();
    FieldBinding *m_binding;
};

// Option buttons that store the value of the chosen one.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DBRadioGroup(Dataset *ds, const QString &field, const QString &caption, const QStringList &captions,
                 const QVariantList &values, QWidget *parent = nullptr);
    FieldBinding *binding() const { return m_binding; }
    int itemIndex() const;              // -1 when none is checked
    void choose(int index);             // as the user would click it
    // Lays the buttons out in that many columns (default: one row).
    void setColumns(int columns);
private:
    void refresh();
    QButtonGroup *m_group;
    QVariantList m_values;
    FieldBinding *m_binding;
};

// A grid over a dataset whose selected row is the dataset's current record.
// Choosing another row moves the dataset, which saves a pending change
// first through the editor's save hook; when that save is refused or fails
// the grid stays on the row, the edits kept.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    DBGrid(Dataset *ds, const QList<DatasetModel::Column> &columns, QWidget *parent = nullptr);
    Dataset *dataset() const { return m_ds; }
    DatasetModel *gridModel() const { return m_model; }
    // Moves to a row as a click would; false when the dataset refused.
    bool selectRow(int row);
    // Runs before the dataset moves (a grid that drops a pending row cancels it here).
    std::function<void()> beforeMove;
signals:
    void rowClicked(int row);
private:
    void syncFromDataset();
    QPointer<Dataset> m_ds;
    DatasetModel *m_model;
    bool m_syncing = false;
};

// Keeps a grid's columns inside its width where they can be: when they run
// past the right edge, each column wider than its caption and its values ask
// for gives back its share of the excess. Done as the grid is resized and
// as its rows or captions change; a column is never made narrower than what
// it needs, so a grid with more than its width can show still scrolls.
void keepColumnsInView(QTableView *grid);

// Shows an exception that a control or form caught, as the application object does.
void showCaughtException();

} // namespace ktv
