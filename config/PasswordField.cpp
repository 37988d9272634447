/*
 * Offers a password entry that follows the current row of a dataset without showing the stored
 * value. Dataset signals lead to refresh(), which empties the edit and picks the note; typing goes
 * the other way and puts the row in edit state. The dataset is held in a QPointer, so both paths
 * test it before use.
 */
#include "config/PasswordField.h"
#include "platform/DataControls.h"
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ktv::config {

PasswordField::PasswordField(Dataset *ds, QWidget *parent) : QWidget(parent), m_ds(ds)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("EditPassword"));
    Edit->setEchoMode(QLineEdit::Password);
    Edit->setMaxLength(MaxLength);
    Edit->setToolTip(QStringLiteral("( 最多允许 12位 字符 )"));
    // Wide enough for every character it takes, whatever sits beside it.
    {
        const QChar mask(Edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Edit));
        const QMargins text = Edit->textMargins();
        QStyleOptionFrame option;
        option.initFrom(Edit);
        option.lineWidth = Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit);
        const QSize content(Edit->fontMetrics().horizontalAdvance(QString(MaxLength, mask)) + 4 + text.left() + text.right(),
                            Edit->fontMetrics().height());
        Edit->setMinimumWidth(Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, Edit).width());
    }
    l->addWidget(Edit, 1);
    Note = new QLabel(this);
    Note->setObjectName(QStringLiteral("LabelPasswordNote"));
    l->addWidget(Note);
    // textEdited comes from user input only, so the clear() in refresh() does not put a row in
    // edit state.
    connect(Edit, &QLineEdit::textEdited, this, [this] {
        if (!m_ds || !m_ds->isActive() || m_ds->isModified() || m_ds->isEmpty()) return;
        try {
            m_ds->edit();
        } catch (...) {
            // Caught here because an exception must not travel out of a slot into Qt's event
            // handling.
            showCaughtException();
        }
    });
    for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::scrolled})
        connect(ds, signal, this, &PasswordField::refresh);
    connect(ds, &Dataset::rowChanged, this, &PasswordField::refresh);
    connect(ds, &Dataset::rowRemoved, this, &PasswordField::refresh);
    // Entering edit state is the user typing here or elsewhere: what is typed stays.
    connect(ds, &Dataset::stateChanged, this, [this] {
        if (m_ds && m_ds->state() != Dataset::Edit) refresh();
    });
    // The dataset may already be open, in which case no signal would set the first state.
    refresh();
}

void PasswordField::refresh()
{
    Edit->clear();
    // A row being inserted counts even when the dataset holds no other rows.
    const bool row = m_ds && m_ds->isActive() && (m_ds->state() == Dataset::Insert || !m_ds->isEmpty());
    setEnabled(row);
    bool set = false;
    if (row && m_ds->fieldIndex(QStringLiteral("密码")) >= 0)
        set = !m_ds->value(QStringLiteral("密码")).toString().isEmpty();
    Note->setText(!row ? QString() : set ? PasswordSetNote : PasswordUnsetNote);
}

} // namespace ktv::config
