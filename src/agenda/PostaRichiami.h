#pragma once

#include "ui/Screen.h"

// The clinic's mail server for the recall notices and the notices' subject and text, kept in the
// owner-only settings file. The stored password is never shown: the box stays empty, and an
// empty box keeps it.
class PostaRichiami : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PostaRichiami)

public:
    PostaRichiami();

private:
    void save();
};
