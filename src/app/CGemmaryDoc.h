#pragma once
// The document: the program keeps nothing in it (the results live in the view), and it is never
// saved or read.

#include <QObject>

namespace gemmary {

class CGemmaryDoc : public QObject {
public:
    using QObject::QObject;
};

} // namespace gemmary
