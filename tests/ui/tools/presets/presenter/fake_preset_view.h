/*
 * Stands in for the widget side of a preset so that a test can drive the presenter and read back
 * what it showed. Each add call appends a row and hands out its ID, and the later set, state,
 * selection and remove calls find the row again by that ID. Object and layer rows live in separate
 * lists but draw their IDs from one counter. Tests read the result through the list-returning
 * helpers or straight from the public fields.
 */
#pragma once

// A view of the presenter's own interface that keeps its rows as plain values in the order they were added (top
// to bottom, as the preset widget shows them) and counts the calls that would make or fill a widget. Rows hold the
// facades' IDs of their objects and layers.

#include "ui/tools/presets/i_video_preset_view.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace preset_test {

class FakePresetView : public ui::tools::presets::IVideoPresetView
{
public:
    struct ObjectRow
    {
        int id = 0;
        int object = 0;
        bool selected = false;
    };
    struct LayerRow
    {
        int id = 0;
        int layer = 0;
        ui::tools::presets::VideoLayerState state = ui::tools::presets::VideoLayerState::NotSelected;
        int scene = -1;
    };

    int addObjectItem() override
    {
        ++objectAdds;
        // The row stores the same number that is returned: the first call stores and returns 256
        // and leaves 257 for the next row of either kind.
        objectRows.append({nextId, 0, false});
        return nextId++;
    }
    void setObjectItem(int id, int object) override
    {
        // Counted before the lookup, so a call with an unknown ID or an unchanged object counts
        // too.
        ++objectSets;
        if (ObjectRow* row = find(objectRows, id))
            row->object = object;
    }
    int objectItem(int id) const override
    {
        auto const* row = find(objectRows, id);
        // 0 means either a row with no object assigned yet or no such row.
        return row ? row->object : 0;
    }
    void setObjectItemSelected(int id, bool selected) override
    {
        if (ObjectRow* row = find(objectRows, id))
            row->selected = selected;
    }
    void removeObjectItem(int id) override
    {
        // Logged even when no row matches, in call order; object and layer removals share this
        // list, which the common ID counter keeps unambiguous.
        removed << id;
        objectRows.erase(
            std::remove_if(objectRows.begin(), objectRows.end(), [id](auto const& r) { return r.id == id; }),
            objectRows.end());
    }

    int addLayerItem(int scene) override
    {
        ++layerAdds;
        layerRows.append({nextId, 0, ui::tools::presets::VideoLayerState::NotSelected, scene});
        return nextId++;
    }
    void setLayerItem(int id, int layer) override
    {
        ++layerSets;
        if (LayerRow* row = find(layerRows, id))
            row->layer = layer;
    }
    int layerItem(int id) const override
    {
        auto const* row = find(layerRows, id);
        return row ? row->layer : 0;
    }
    void setLayerItemState(int id, ui::tools::presets::VideoLayerState state) override
    {
        if (LayerRow* row = find(layerRows, id))
            row->state = state;
    }
    void removeLayerItem(int id) override
    {
        removed << id;
        // The remaining rows keep their order and IDs: removing 257 from 256, 257, 258 leaves 256,
        // 258.
        layerRows.erase(std::remove_if(layerRows.begin(), layerRows.end(), [id](auto const& r) { return r.id == id; }),
                        layerRows.end());
    }

    void createHeader(int scene) override { headers << scene; }
    void setBoxName(QString const& name) override { names << name; }

    QVector<int> shownObjects() const
    {
        QVector<int> shown;
        for (auto const& row : objectRows)
            shown << row.object;
        return shown;
    }
    QVector<int> shownLayers() const
    {
        QVector<int> shown;
        for (auto const& row : layerRows)
            shown << row.layer;
        return shown;
    }
    // States come out as the enum's underlying numbers, so expected values in tests depend on the
    // enumerators' values.
    QVector<int> layerStates() const
    {
        QVector<int> states;
        for (auto const& row : layerRows)
            states << int(row.state);
        return states;
    }
    QVector<bool> objectSelection() const
    {
        QVector<bool> selection;
        for (auto const& row : objectRows)
            selection << row.selected;
        return selection;
    }
    // Comparing these before and after an update shows whether rows were reused or made anew,
    // which the shown layers alone can't tell.
    QVector<int> layerIds() const
    {
        QVector<int> ids;
        for (auto const& row : layerRows)
            ids << row.id;
        return ids;
    }

    QVector<ObjectRow> objectRows;
    QVector<LayerRow> layerRows;
    QVector<int> headers;
    QStringList names;
    QVector<int> removed;
    int objectAdds = 0;
    int objectSets = 0;
    int layerAdds = 0;
    int layerSets = 0;

private:
    // The pointer goes into the vector's own storage, so use it before the next append or erase on
    // that list.
    template <typename Row> static Row* find(QVector<Row>& rows, int id)
    {
        auto const found = std::find_if(rows.begin(), rows.end(), [id](Row const& r) { return r.id == id; });
        return found == rows.end() ? nullptr : &*found;
    }
    template <typename Row> static Row const* find(QVector<Row> const& rows, int id)
    {
        auto const found = std::find_if(rows.begin(), rows.end(), [id](Row const& r) { return r.id == id; });
        return found == rows.end() ? nullptr : &*found;
    }

    // The preset widget's containers number their rows from 256 too.
    int nextId = 256;
};

} // namespace preset_test
