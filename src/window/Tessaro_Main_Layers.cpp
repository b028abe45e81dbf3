// The layer panel: the check list mirroring the stack, and Add, Ins, Del; and the layer
// commands of the panel's further buttons and the "레이어" menu.
//
// Row r of the list shows layer Count-1-r: the top layer is the first row.

#include "controls/BlendModeCaption.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImageLayerList.h"
#include "window/LayerPropertiesDialog.h"
#include "window/Tessaro_Main.h"

#include <QAction>
#include <QStringList>

namespace {

int RowToLayer(const TLayerStack& stack, int row) {
    return stack.Count() - 1 - row;
}

// What a row shows of layer index: its name, or "Layer" and the index for a layer without
// one.
QString LayerText(const TLayerStack& stack, int index) {
    const std::string& name = stack.GetLayer(index)->Name();
    return name.empty() ? QStringLiteral("Layer") + QString::number(index)
                        : QString::fromStdString(name);
}

// The row of layer index: its text, then its opacity and mode where they are not 100 % and
// normal ("레이어 2 (50%, 곱하기)"). A plain layer's row is its text alone.
QString LayerRowText(const TLayerStack& stack, int index) {
    const TImageLayer& layer = *stack.GetLayer(index);
    QStringList look;
    if (layer.Opacity() != 255)
        look << QStringLiteral("%1%").arg(TLayerPropertiesDialog::ToPercent(layer.Opacity()));
    if (layer.Mode() != TBlendMode::Normal)
        look << BlendModeCaption(layer.Mode());
    const QString text = LayerText(stack, index);
    return look.isEmpty() ? text
                          : QStringLiteral("%1 (%2)").arg(text, look.join(QStringLiteral(", ")));
}

} // namespace

// Rebuilds the rows from the stack in place, in one pass over the layers: rows that stay
// are rewritten only where they differ, missing rows are appended and surplus rows removed
// from the end, so the list is never cleared as a whole. Writes from code fire none of the
// list's events.
void TMain::UpdateLayerList() {
    const int k = Document.Stack().ItemIndex();
    const int n = Document.Stack().Count();
    std::vector<TCheckListBox::TRow> rows;
    rows.reserve(std::size_t(n));
    for (int r = 0; r < n; ++r) {
        const QString text = LayerRowText(Document.Stack(), n - 1 - r);
        const QString bare = LayerText(Document.Stack(), n - 1 - r);
        rows.push_back({text, Document.Stack().GetLayer(n - 1 - r)->Visible(),
                        text == bare ? QString() : bare});
    }
    LayerListBox->SetRows(rows);
    LayerListBox->SetItemIndex(n - 1 - k);
    DelLayerBtn->setEnabled(n >= 2);
    UpdateLayerCommands();
}

void TMain::LayerListBoxClick(QObject*) {
    Document.Stack().SetItemIndex(RowToLayer(Document.Stack(), LayerListBox->ItemIndex()));
}

// Every layer takes its visibility from its own row, not only the toggled one. A row
// without a layer or a layer without a row (the list out of step after a failed load)
// is skipped.
void TMain::LayerListBoxClickCheck(QObject*) {
    TLayerStack::TEditScope edit(Document.Stack());
    const int n = Document.Stack().Count();
    for (int i = 0; i < n; ++i) {
        const int row = n - 1 - i;
        if (row < LayerListBox->Count())
            Document.Stack().GetLayer(i)->SetVisible(LayerListBox->Checked(row));
    }
    edit.End();
}

void TMain::AddLayerBtnClick(QObject*) {
    Document.Stack().AddLayer();
}

// The new layer goes directly above the layer of the selected row. The current layer
// stays the same layer: when the insertion lands at or below it, the index follows it up.
// An insertion refused for want of memory still closes the edit, so undo goes on working.
void TMain::InsLayerBtnClick(QObject*) {
    const int row = LayerListBox->ItemIndex();
    if (row < 0)
        return;
    const int above = RowToLayer(Document.Stack(), row) + 1;
    const int current = Document.Stack().ItemIndex();
    TLayerStack::TEditScope edit(Document.Stack());
    const bool inserted = Document.Stack().InsertLayer(above);
    if (inserted && above <= current)
        Document.Stack().SetItemIndex(current + 1);
    edit.End();
}

// Deletes the layer of the selected row. When that was the top layer the new top layer
// becomes current, so the tools always have a layer to work on.
void TMain::DelLayerBtnClick(QObject*) {
    const int index = RowToLayer(Document.Stack(), LayerListBox->ItemIndex());
    TLayerStack::TEditScope edit(Document.Stack());
    const bool deleted = Document.Stack().DeleteLayer(index);
    if (deleted && Document.Stack().ItemIndex() >= Document.Stack().Count())
        Document.Stack().SetItemIndex(Document.Stack().Count() - 1);
    edit.End();
}

// ---- Layer commands ------------------------------------------------------------------------

void TMain::UpdateLayerCommands() {
    const TLayerStack& document = Document.Stack();
    const int k = Document.Stack().ItemIndex();
    const bool current = Document.Stack().GetLayer(k) != nullptr;
    const std::pair<QAction*, bool> states[] = {
        {M_LayerUp, current && k + 1 < Document.Stack().Count()},
        {M_LayerDown, current && k > 0},
        {M_DuplicateLayer, current},
        {M_MergeDown, document.CanMergeDown()},
        {M_FlattenLayers, document.CanFlattenVisible()},
        {M_RenameLayer, current},
        {M_LayerProperties, current},
    };
    for (const auto& [action, enabled] : states)
        action->setEnabled(enabled);
    LayerUpBtn->setEnabled(M_LayerUp->isEnabled());
    LayerDownBtn->setEnabled(M_LayerDown->isEnabled());
    DuplicateLayerBtn->setEnabled(M_DuplicateLayer->isEnabled());
    MergeDownBtn->setEnabled(M_MergeDown->isEnabled());
    FlattenLayersBtn->setEnabled(M_FlattenLayers->isEnabled());
    LayerPropertiesBtn->setEnabled(M_LayerProperties->isEnabled());
}

// The piece is dropped only for a command that will run, so a refused one changes nothing.
void TMain::RunLayerCommand(bool possible, const std::function<bool(TLayerStack&)>& command) {
    if (Drawing || !possible || !Document.DropSelection())
        return;
    command(Document.Stack());
}

void TMain::M_LayerUpClick(QObject*) {
    const int k = Document.Stack().ItemIndex();
    RunLayerCommand(Document.Stack().GetLayer(k) && Document.Stack().GetLayer(k + 1),
                    [k](TLayerStack& document) { return document.MoveLayer(k, k + 1); });
}

void TMain::M_LayerDownClick(QObject*) {
    const int k = Document.Stack().ItemIndex();
    RunLayerCommand(Document.Stack().GetLayer(k) && Document.Stack().GetLayer(k - 1),
                    [k](TLayerStack& document) { return document.MoveLayer(k, k - 1); });
}

void TMain::M_DuplicateLayerClick(QObject*) {
    RunLayerCommand(Document.Stack().GetLayer(Document.Stack().ItemIndex()) != nullptr,
                    [](TLayerStack& document) { return document.DuplicateLayer(); });
}

void TMain::M_MergeDownClick(QObject*) {
    RunLayerCommand(Document.Stack().CanMergeDown(),
                    [](TLayerStack& document) { return document.MergeDown(); });
}

void TMain::M_FlattenLayersClick(QObject*) {
    RunLayerCommand(Document.Stack().CanFlattenVisible(),
                    [](TLayerStack& document) { return document.FlattenVisible(); });
}

void TMain::M_RenameLayerClick(QObject*) {
    if (!Drawing)
        LayerListBox->EditText(LayerListBox->ItemIndex());
}

// The dialog opens with the name the row's editor would show. A floating piece is dropped
// only once OK changes something, as for the other layer commands.
void TMain::M_LayerPropertiesClick(QObject*) {
    const int index = Document.Stack().ItemIndex();
    const TImageLayer* layer = Document.Stack().GetLayer(index);
    if (Drawing || layer == nullptr)
        return;
    TLayerPropertiesDialog dialog(LayerText(Document.Stack(), index), layer->Opacity(),
                                  layer->Mode(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The layer may have gone while the dialog was open.
    layer = Document.Stack().GetLayer(index);
    if (layer == nullptr)
        return;
    // A name left as shown keeps the layer's own, so a layer without one keeps having none.
    const QString shown = LayerText(Document.Stack(), index);
    const QString typed = dialog.Name().trimmed();
    const std::string name = typed == shown ? layer->Name() : typed.toStdString();
    const bool changes = name != layer->Name() || dialog.Opacity() != layer->Opacity() ||
                         dialog.Mode() != layer->Mode();
    RunLayerCommand(changes, [&](TLayerStack& document) {
        return document.SetLayerProperties(index, name, dialog.Opacity(), dialog.Mode());
    });
}

// The press that began the drag made the row's layer current, and it stays current.
void TMain::LayerListBoxMoveRow(QObject*, int From, int To) {
    const int from = RowToLayer(Document.Stack(), From);
    const int to = RowToLayer(Document.Stack(), To);
    RunLayerCommand(Document.Stack().GetLayer(from) && Document.Stack().GetLayer(to),
                    [from, to](TLayerStack& document) { return document.MoveLayer(from, to); });
}

// Spaces around the text are dropped. A text the row already shows changes nothing, so a
// layer without a name keeps having none when its editor is confirmed as it opened.
void TMain::LayerListBoxRename(QObject*, int Row, const QString& Text) {
    const int index = RowToLayer(Document.Stack(), Row);
    if (!Document.Stack().GetLayer(index))
        return;
    const QString name = Text.trimmed();
    RunLayerCommand(name != LayerText(Document.Stack(), index),
                    [index, &name](TLayerStack& document) {
                        return document.RenameLayer(index, name.toStdString());
                    });
}
