// A services source reaching into a header private to the vault folder.
#include "vault/NoteText_p.h"
