/* A Dovecot imap plugin for tests only: a command named in the instance's replies file is
   answered with the reply written there instead of being carried out, so the client meets a
   real server refusing the way a busy, limited or faulty one does. Each line of the file is a
   command name as the server knows it ("UID MOVE"), a tab, and what follows the tag in the
   answer ("NO [INUSE] Mailbox is in use"). The file is read again at every command. */
#include "lib.h"
#include "imap-common.h"
#include "imap-commands.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

const char scripted_plugin_binary_dependency[] = "imap";

void scripted_plugin_init(struct module *module);
void scripted_plugin_deinit(void);

static const char *scripted_reply(struct client_command_context *cmd)
{
	FILE *file = fopen(SCRIPTED_REPLIES, "r");
	if (file == NULL)
		return NULL;
	const size_t length = strlen(cmd->name);
	const char *reply = NULL;
	char line[1024];
	while (reply == NULL && fgets(line, sizeof(line), file) != NULL) {
		if (strncasecmp(line, cmd->name, length) == 0 && line[length] == '\t') {
			line[strcspn(line, "\r\n")] = '\0';
			reply = p_strdup(cmd->pool, line + length + 1);
		}
	}
	fclose(file);
	return reply;
}

static bool cmd_scripted(struct client_command_context *cmd)
{
	const struct imap_arg *args;
	/* The whole command is read, so nothing of it is taken for the next one. */
	if (!client_read_args(cmd, 0, 0, &args))
		return FALSE;
	client_send_tagline(cmd, cmd->context);
	return TRUE;
}

static void scripted_pre(struct client_command_context *cmd)
{
	if (cmd->name == NULL || cmd->func == cmd_scripted)
		return;
	const char *reply = scripted_reply(cmd);
	if (reply == NULL)
		return;
	cmd->context = (void *)reply;
	cmd->func = cmd_scripted;
}

static void scripted_post(struct client_command_context *cmd ATTR_UNUSED)
{
}

void scripted_plugin_init(struct module *module ATTR_UNUSED)
{
	command_hook_register(scripted_pre, scripted_post);
}

void scripted_plugin_deinit(void)
{
	command_hook_unregister(scripted_pre, scripted_post);
}
