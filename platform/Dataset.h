#pragma once
// The dataset the programs work through: SQL text with bound parameters,
// open/exec, a client-side row buffer with a current record, navigation,
// fields by name (ASCII case ignored, as PostgreSQL folds names), and
// edit/insert/post/cancel against one table with before-post and
// after-scroll hooks.
#include "platform/Db.h"
#include "platform/Money.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace ktv {

class Dataset;

// What a save says when a column it writes no longer holds what the editor
// read: another station changed the record meanwhile, and nothing was written.
inline const QString StaleRecordText = QStringLiteral("此记录已被其他站点修改，请关闭后重新打开。");

// Thrown by a save that another station's change refused (message()
// is StaleRecordText). The dataset has read the row again: it shows what
// the database holds, with the user's edits kept where the other station
// left the column as read; `columns` names those where it did not.
class StaleRecord : public DbError {
public:
    StaleRecord(const QString &message, const QString &detail, const QStringList &columns)
        : DbError(message, QString(), detail), m_columns(columns) {}
    QStringList columns() const { return m_columns; }
private:
    QStringList m_columns;
};

// Thrown by a move (or an append) whose pending row the editor's save
// refused: the editor has told the user why, the dataset stays on its row
// and keeps the edits. The application's error display shows nothing for it.
class PostRefused : public std::exception {
public:
    const char *what() const noexcept override { return "post refused"; }
};

// A value refused by the input rules of the field it was set for: nothing
// was set or written, and the message names the field.
class InputRefused : public UserError {
public:
    using UserError::UserError;
};

// What an editor adds to a column's own rule for the values set into it:
// the caption that names it in a refusal, text on one line only (no tab,
// line break or other control character), and a value a new row must have.
struct FieldRule {
    QString caption;
    bool oneLine = false;
    bool required = false;
};

// A field of the current record.
class Field {
public:
    Field(const Dataset *ds, int index) : m_ds(ds), m_index(index) {}
    QVariant value() const;
    bool isNull() const;
    QString asString() const;          // null -> ""
    QString asTrimmed() const { return asString().trimmed(); }
    int asInt() const;                 // null -> 0; numeric text truncated
    qint64 asInt64() const;
    double asDouble() const;
    bool asBool() const;               // any non-zero number is true
    Money asMoney() const;
    QString name() const;
private:
    const Dataset *m_ds;
    int m_index;
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit Dataset(QObject *parent = nullptr, const QString &objectName = QString());
    Dataset(const QSqlDatabase &db, QObject *parent = nullptr, const QString &objectName = QString());

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const { return m_db; }

    // SQL text and parameters. Named (":code") or positional ("?").
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void bind(const QString &name, const QVariant &value);
    void bindValues(const QVariantList &values);     // positional, in order
    void clearParams();
    QVariantMap namedParams() const { return m_named; }
    void setPrepared(bool p) { m_prepared = p; }
    // Reads exact numbers (NUMERIC) as binary doubles instead of decimal
    // text: for reads of very many rows whose amounts all pass through
    // Money, which rounds them to the cent exactly (as SQLite's numbers are).
    void setBinaryNumbers(bool b) { m_binaryNumbers = b; }
    bool prepared() const { return m_prepared; }

    // Opens the SELECT and buffers its rows; returns the record count.
    int open();
    // Executes a statement; returns the rows affected.
    int execSql();
    void close();
    // Fills the buffer with rows made elsewhere (a procedure's result set).
    void setData(const QStringList &fields, const QVector<QVector<QVariant>> &rows);
    // Re-runs the same SELECT with the same parameters, keeping the record
    // number where it still exists.
    int requery();
    // Opens the dataset, or reads an open one again (keeping the record)
    // unless an edit is pending: what a window that opens shows.
    int refresh();

    bool isActive() const { return m_state != Inactive; }
    State state() const { return m_state; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Navigation over the buffer; the current record is 1-based as in recNo.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_row + 1; }
    void setRecNo(int recNo);
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive = false);
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();

    // Fields of the current record.
    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;        // -1 when absent
    Field field(const QString &name) const;           // throws when absent
    Field field(int index) const { return Field(this, index); }
    QVariant value(const QString &name) const { return field(name).value(); }
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString &name) const;
    const QVector<QVariant> &rowAt(int row) const { return m_rows.at(row); }

    // Editing. The table and key fields name where post writes.
    void setUpdateTable(const QString &table, const QStringList &keyFields);
    QString updateTable() const { return m_table; }
    QStringList keyFields() const { return m_keys; }
    void edit();
    void append();
    // Sets a field of the pending row (edit state first when browsing). The
    // value passes the input rules of the field's column in the update table
    // (and its FieldRule): text is stored as they give it, a number as it was
    // set; a refused value throws InputRefused and changes nothing.
    void setValue(const QString &name, const QVariant &value);
    void setFieldRule(const QString &field, const FieldRule &rule);
    FieldRule fieldRule(const QString &field) const { return m_fieldRules.value(field.toLower()); }
    // Writes the pending row as it stands (the editor's own save calls it),
    // as one transaction. An edit writes only the changed columns, and only
    // where each still holds what was read; else nothing is written, the row
    // is read again (readRowAgain) and StaleRecord is thrown. A COMMIT whose
    // answer was lost throws the outcome-unknown DbError after the row was
    // looked up: found as written, the post is taken as done; not found, the
    // edits stay pending; unreachable, the next post looks first. An insert
    // whose key the database makes stores an operation key with it so that
    // it can be found.
    void post();
    // post() in two steps, for a caller that writes more in the same
    // transaction: writePending() runs the statement and returns the row as
    // written (the dataset keeps its state), acceptWritten() takes it once
    // the transaction has committed.
    QVector<QVariant> writePending();
    void acceptWritten(const QVector<QVariant> &row);
    void cancel();
    // Reads the current row again from the update table by its key: the
    // row shows what the database holds, and a pending edit keeps the
    // columns whose stored value is still the one read. Returns the edited
    // columns another station changed (their edits give way to its values).
    // A row no longer stored leaves the buffer and its edit is dropped.
    QStringList readRowAgain(bool *gone = nullptr);
    void deleteRecord();
    bool isModified() const { return m_state == Edit || m_state == Insert; }

    // The editor's save with its checks. Every post the dataset makes on its
    // own (a move to another row, an append over a pending row, a master
    // moving on) goes through it, as the editor's 保存 and close query do; it
    // returns false, after telling the user why, to keep the row pending.
    // Hooks stack: the latest one whose owner is alive and not removed runs.
    void setSaveHook(QObject *owner, std::function<bool(Dataset &)> save);
    void removeSaveHook(QObject *owner);
    // Saves a pending row through the hook (a plain post without one);
    // false when it was refused and the row and its edits stay.
    bool save();
    // Detail datasets whose pending rows are saved before this one moves or appends.
    void addDetail(Dataset *detail);
    void removeDetail(Dataset *detail);

    // Hooks, run in the order the original component ran its events.
    // onNewRecord runs when a row is appended, in insert state: values it
    // sets are written by the insert.
    std::function<void(Dataset &)> onNewRecord;
    std::function<void(Dataset &)> beforePost;
    std::function<void(Dataset &)> afterScroll;
    std::function<void(Dataset &)> afterOpen;
    // Called when a field of the record being edited changes.
    std::function<void(Dataset &, const QString &field)> onFieldChange;

signals:
    void opened();
    void closed();
    void scrolled();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    // Browse, edit or insert began (bound controls show the record anew).
    void stateChanged();
    // A field of the record being edited or inserted was set.
    void fieldChanged(const QString &field);
    // A post reached the database (inserted: it was a new row).
    void posted(bool inserted);

private:
    friend class Field;
    void setRow(int row);
    // Before a move: the pending row and the details' pending rows are
    // saved through their hooks; throws PostRefused when one is refused.
    void saveBeforeMove();
    void fire();
    void startBrowsing();   // the buffer is filled: browse from the first record
    QVariant currentValue(int index) const;
    // After a COMMIT whose answer was lost: finds whether the pending row
    // was written and, when it was, takes it as posted.
    void settleUnknownPost();
    // The key columns of `row` as a condition (":k0"...), added to params and where.
    void keyCondition(const QVector<QVariant> &row, QVariantMap &params, QStringList &where) const;
    // The stored row matching the condition laid over `row` (by field
    // name); false when there is none.
    bool readStored(const QVariantMap &params, const QStringList &where, QVector<QVariant> &row) const;
    bool insertKeyGenerated() const;

    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_named;
    QVariantList m_positional;
    bool m_prepared = false;
    bool m_binaryNumbers = false;
    State m_state = Inactive;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVector<QVariant>> m_spare;     // the rows of the last open, refilled by the next
    int m_row = -1;
    bool m_eof = true, m_bof = true;
    int m_controlsDisabled = 0;
    QString m_table;
    QStringList m_keys;
    QVector<QVariant> m_editBuffer;
    QVector<bool> m_editChanged;
    int m_rowBeforeInsert = -1;
    bool m_postUnsettled = false;   // a post's COMMIT answer was lost
    QString m_insertKey;            // operation key of a pending insert
    struct SaveHook {
        QPointer<QObject> owner;
        std::function<bool(Dataset &)> save;
    };
    QVector<SaveHook> m_saveHooks;
    QVector<QPointer<Dataset>> m_details;
    QHash<QString, FieldRule> m_fieldRules;   // by lower-case field name
};

// Runs one statement with parameters; returns rows affected (exec) or
// throws DbError. For statements whose results nobody browses.
int execSql(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});
// Runs a SELECT and returns the first column of its first row (invalid when none).
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});

} // namespace ktv
