// The picture window: a bare window whose only content is the big picture
// of the entry last shown. It takes the size of its picture.
#pragma once

#include "toolkit/application.h"
#include "toolkit/form.h"

namespace skarvel {

class Tpic : public Form {
public:
    explicit Tpic(Application& app);
    Image* big_pic_show = nullptr;

protected:
    void build() override;
};

extern Tpic* pic;

}  // namespace skarvel
