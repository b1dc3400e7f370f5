#pragma once

#include <QString>

namespace kvq {

class StoredChoices;

// How large the pages are drawn, in per cent, in the steps a reader knows from web browsers, from
// 50 to 300. Each edition keeps its own, in the settings store, for the next start.
class PageZoom {
public:
    static constexpr int Smallest = 50;
    static constexpr int Largest = 300;
    static constexpr int Normal = 100;

    // Takes the edition's stored zoom; a missing or unusable value is the normal size.
    PageZoom(StoredChoices& store, QString editionId);

    int percent() const { return m_percent; }

    // Each returns the new zoom, stored. A store that cannot be written raises kvq::Error after
    // the zoom has changed: the page keeps the size the reader asked for.
    int zoomIn();
    int zoomOut();
    int reset();

    // The next step up or down from any zoom, within the bounds.
    static int stepUp(int percent);
    static int stepDown(int percent);

private:
    int set(int percent);

    StoredChoices& m_store;
    QString m_editionId;
    int m_percent = Normal;
};

} // namespace kvq
