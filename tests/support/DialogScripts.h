#pragma once
// Answers for the shared dialogs in window tests (header only: for tests
// that link the shared units).
#include "platform/Dialogs.h"
#include "shared/FormInput.h"
#include "shared/FormSelectMan.h"

namespace ktv::test {

// The input box: `text` typed, then OK.
inline dlg::ModalScript inputCount(const QString &text)
{
    return [text](QDialog *d) {
        auto *box = static_cast<shared::TfrmInput *>(d);
        box->Edit->setEditText(text);
        box->BitBtn1->click();
    };
}

// The staff picker: the entry of `code` chosen, then OK.
inline dlg::ModalScript pickMan(const QString &code)
{
    return [code](QDialog *d) {
        auto *p = static_cast<shared::TfrmSelectMan *>(d);
        for (int i = 0; i < p->ListBox->count(); ++i)
            if (p->ListBox->item(i)->text().startsWith(code)) p->ListBox->setCurrentRow(i);
        p->BtnOK->click();
    };
}

} // namespace ktv::test
