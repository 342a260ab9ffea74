/* A Dovecot imap plugin for tests only: the server forgets MOVE, UID MOVE and UID EXPUNGE, as
   servers without the MOVE and UIDPLUS extensions do, so the client's fallback meets a real
   refusal ("BAD ... Unknown command") if it ever sent them. */
#include "lib.h"
#include "imap-common.h"
#include "imap-commands.h"

const char nomove_plugin_binary_dependency[] = "imap";

void nomove_plugin_init(struct module *module);
void nomove_plugin_deinit(void);

void nomove_plugin_init(struct module *module ATTR_UNUSED)
{
	command_unregister("MOVE");
	command_unregister("UID MOVE");
	command_unregister("UID EXPUNGE");
}

void nomove_plugin_deinit(void)
{
	command_register("MOVE", cmd_move, COMMAND_FLAG_USES_SEQS | COMMAND_FLAG_BREAKS_SEQS);
	command_register("UID MOVE", cmd_move, COMMAND_FLAG_BREAKS_SEQS);
	command_register("UID EXPUNGE", cmd_uid_expunge, COMMAND_FLAG_BREAKS_SEQS);
}
