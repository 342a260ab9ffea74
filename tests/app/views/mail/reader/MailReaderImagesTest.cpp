#include "TestSupport.h"
#include "views/mail/MailHtmlView.h"
void zelk::test::beforeApplication() { zelk::MailHtmlView::prepareEngine(); }
