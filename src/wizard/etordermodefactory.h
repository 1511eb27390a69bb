#pragma once

#include "app/etmodefactory.h"

// Builds the photo-order mode of the basket: mode 5 for the type mask with bit 1 (photo
// prints and posters, 33), mode 6 otherwise (budget prints, 128).
class ETOrderModeFactory : public ETModeFactory
{
    Q_OBJECT

public:
    explicit ETOrderModeFactory(int typeMask);

    int typeMask() const { return m_typeMask; }
    int modeId() const;
    void build() override;

private:
    int m_typeMask;
};
