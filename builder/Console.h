#pragma once

#include <QTextStream>

namespace kvq::builder {

// Where the builder talks: results on out, findings and errors on err.
struct Console {
    QTextStream& out;
    QTextStream& err;
};

} // namespace kvq::builder
