// The layer panel: the check list mirroring the stack, and Add, Ins, Del.
//
// Row r of the list shows layer Count-1-r: the top layer is the first row.

#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImageLayerList.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

namespace {

int RowToLayer(int row) {
    return LayerList->Count() - 1 - row;
}

} // namespace

// Rebuilds the rows from the stack in place: rows that stay get their text replaced,
// missing rows are appended and surplus rows removed from the end, so the list is never
// cleared as a whole. Writes from code fire none of the list's events.
void TMain::UpdateLayerList() {
    const int k = LayerList->ItemIndex();
    const int n = LayerList->Count();
    const int m = std::max(LayerListBox->Count(), n);
    for (int r = 0; r < m; ++r) {
        if (r >= n) {
            LayerListBox->Delete(LayerListBox->Count() - 1);
            continue;
        }
        const QString text = QStringLiteral("Layer") + QString::number(n - 1 - r);
        if (r < LayerListBox->Count())
            LayerListBox->SetText(r, text);
        else
            LayerListBox->Add(text);
        LayerListBox->SetChecked(r, LayerList->GetLayer(n - 1 - r)->Visible());
    }
    LayerListBox->SetItemIndex(n - 1 - k);
    DelLayerBtn->setEnabled(n >= 2);
}

void TMain::LayerListBoxClick(QObject*) {
    LayerList->SetItemIndex(RowToLayer(LayerListBox->ItemIndex()));
}

// Every layer takes its visibility from its own row, not only the toggled one. A row
// without a layer or a layer without a row (the list out of step after a failed load)
// is skipped.
void TMain::LayerListBoxClickCheck(QObject*) {
    TLayerStack& document = LayerList->Document();
    document.BeginEdit();
    const int n = LayerList->Count();
    for (int i = 0; i < n; ++i) {
        const int row = n - 1 - i;
        if (row < LayerListBox->Count())
            LayerList->GetLayer(i)->SetVisible(LayerListBox->Checked(row));
    }
    document.EndEdit();
}

void TMain::AddLayerBtnClick(QObject*) {
    LayerList->AddLayer();
}

// The new layer goes directly above the layer of the selected row. The current layer
// stays the same layer: when the insertion lands at or below it, the index follows it up.
void TMain::InsLayerBtnClick(QObject*) {
    const int row = LayerListBox->ItemIndex();
    if (row < 0)
        return;
    const int above = RowToLayer(row) + 1;
    const int current = LayerList->ItemIndex();
    TLayerStack& document = LayerList->Document();
    document.BeginEdit();
    const bool inserted = LayerList->InsertLayer(above);
    if (inserted && above <= current)
        LayerList->SetItemIndex(current + 1);
    document.EndEdit();
}

// Deletes the layer of the selected row. When that was the top layer the new top layer
// becomes current, so the tools always have a layer to work on.
void TMain::DelLayerBtnClick(QObject*) {
    const int index = RowToLayer(LayerListBox->ItemIndex());
    TLayerStack& document = LayerList->Document();
    document.BeginEdit();
    const bool deleted = LayerList->DeleteLayer(index);
    if (deleted && LayerList->ItemIndex() >= LayerList->Count())
        LayerList->SetItemIndex(LayerList->Count() - 1);
    document.EndEdit();
}
