#pragma once
// The remote stations dialog's list: one entry per remote station whose link has not ended,
// each holding a counted reference; the picture says connected (0) or not (1). Every tick of
// its timer it compares glinkChangeCount with the value it last saw and redraws when it moved;
// only fill rebuilds the entries. User-interface thread.
#include <cstdint>

#include "ui/controls/iconListBox.h"

class CConnectionListBox : public giconListBox {
public:
    static constexpr giconLayout shape{203, 19, 12, 14, 3, 25};
    enum picture : int { connected = 0, notConnected = 1 };

    explicit CConnectionListBox(QWidget* parent = nullptr);

    // Rebuilds the entries from the table of remote stations.
    void fill();
    // Removes the station for good: it ends, its settings go, it is no longer remembered; then
    // its entry goes.
    void removeItem(int index);
    // Disconnects (reconnect false) or reconnects from the first address (true) the entry's station.
    void applyToItem(int index, bool reconnect);

    static int pictureOf(const gremoteStation* station);

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
};
