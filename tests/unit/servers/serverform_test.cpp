// The server editor's form values: field checks, protocol defaults, the
// mappings to and from a profile, the key label and the split of the
// password field into secrets.
#include "features/servers/serverform.h"

#include <gtest/gtest.h>

using namespace serverform;

// Each check returns an optional catalogue key: no value means the field is accepted, otherwise
// the key names the message to show. Text made up only of white space counts as empty, so it gives
// the "required" key and not the "invalid" one.
TEST(ServerForm, FieldChecksGiveTheirCatalogueKeys)
{
    struct Case
    {
        const char *port;
        const char *error; // nullptr: accepted
    };
    // The accepted range is 1 to 65535, tested at both ends and one step beyond each. A space
    // inside the number is an error as well: "2 2" is not read as 22.
    const Case ports[] = {
        {"22", nullptr},
        {"1", nullptr},
        {"65535", nullptr},
        {"0", "validation_portInvalid"},
        {"65536", "validation_portInvalid"},
        {"abc", "validation_portInvalid"},
        {"-1", "validation_portInvalid"},
        {"2 2", "validation_portInvalid"},
        {"", "validation_portRequired"},
        {"  ", "validation_portRequired"},
        {"999999", "validation_portInvalid"},
    };
    for (const Case &c : ports) {
        const auto error = portError(QString::fromLatin1(c.port));
        if (c.error) {
            // ASSERT and not EXPECT, because the next line dereferences the optional and must not
            // run when it is empty.
            ASSERT_TRUE(error.has_value()) << c.port;
            // Compares the characters; a plain EXPECT_EQ on two const char pointers would compare
            // addresses.
            EXPECT_STREQ(*error, c.error) << c.port;
        } else {
            EXPECT_FALSE(error.has_value()) << c.port;
        }
    }
    EXPECT_STREQ(*nameError(QStringLiteral("  ")), "validation_nameRequired");
    EXPECT_FALSE(nameError(QStringLiteral("Prod")));
    EXPECT_STREQ(*hostError(QString()), "validation_hostRequired");
    EXPECT_FALSE(hostError(QStringLiteral("files.example.org")));
    EXPECT_STREQ(*usernameError(QStringLiteral("\t")), "validation_usernameRequired");
    EXPECT_FALSE(usernameError(QStringLiteral("john")));
}

// The fallback hides bad input: "abc" and an empty field both give 22 with no sign of an error.
// Whoever needs to tell them from a real 22 has to ask portError first.
TEST(ServerForm, PortFieldParsesOrFallsBackTo22)
{
    EXPECT_EQ(parsePort(QStringLiteral("2222")), 2222);
    EXPECT_EQ(parsePort(QStringLiteral("abc")), 22);
    EXPECT_EQ(parsePort(QString()), 22);
}

// The mappings do not all reverse. Automatic becomes SFTP in a profile, and keyboard-interactive
// becomes SSH key in the form, so a trip through the other side can change the value.
TEST(ServerForm, DefaultPortsAndMappings)
{
    EXPECT_EQ(defaultPort(FormProtocol::automatic), 22);
    EXPECT_EQ(defaultPort(FormProtocol::sftp), 22);
    EXPECT_EQ(defaultPort(FormProtocol::ftps), 21); // explicit TLS on the FTP port
    EXPECT_EQ(defaultPort(FormProtocol::ftp), 21);

    EXPECT_EQ(toProfile(FormProtocol::automatic), Protocol::sftp); // a profile never holds "auto"
    EXPECT_EQ(toProfile(FormProtocol::sftp), Protocol::sftp);
    EXPECT_EQ(toProfile(FormProtocol::ftps), Protocol::ftps);
    EXPECT_EQ(toProfile(FormProtocol::ftp), Protocol::ftp);
    EXPECT_EQ(fromProfile(Protocol::ftps), FormProtocol::ftps);
    EXPECT_EQ(toProfile(FormAuth::sshKey), AuthMethod::privateKey);
    EXPECT_EQ(toProfile(FormAuth::password), AuthMethod::password);
    EXPECT_EQ(fromProfile(AuthMethod::keyboardInteractive), FormAuth::sshKey);
    EXPECT_EQ(fromProfile(AuthMethod::privateKey), FormAuth::sshKey);
    EXPECT_EQ(fromProfile(AuthMethod::password), FormAuth::password);
}

TEST(ServerForm, KeyLabelIsTheKeysOwnName)
{
    // A name loses its prefix only when that is a full 36-character unique id plus a hyphen and
    // something follows it. With nothing after the hyphen the whole name stays, so the label is
    // not empty. Backslashes separate folders too, so a Windows path gives "id_rsa".
    const std::pair<const char *, const char *> cases[] = {
        {"/home/ann/keys/0f8fad5b-d9cb-469f-a165-70867728950e-deploy.pem", "deploy.pem"},
        {"/home/ann/.ssh/id_ed25519", "id_ed25519"},
        {"  ", ""},
        {"C:\\Users\\ann\\.ssh\\id_rsa", "id_rsa"},
        // 35 characters before the hyphen: no unique-id prefix.
        {"/k/0f8fad5b-d9cb-469f-a165-70867728950-x", "0f8fad5b-d9cb-469f-a165-70867728950-x"},
        {"/k/0f8fad5b-d9cb-469f-a165-70867728950e-", "0f8fad5b-d9cb-469f-a165-70867728950e-"},
    };
    for (const auto &[path, label] : cases)
        EXPECT_EQ(keyLabel(QString::fromLatin1(path)), QLatin1String(label)) << path;
}

// One form field serves two secrets, and the method decides which one it fills; the other stays
// nullopt. The value is passed on with its spaces, since they may be part of the secret.
TEST(ServerForm, PasswordFieldIsThePassPhraseWithAKey)
{
    ServerFormData form;
    form.password = QStringLiteral(" secret ");
    form.authMethod = FormAuth::sshKey;
    EXPECT_EQ(secretsOf(form), (ServerSecrets{std::nullopt, QStringLiteral(" secret ")}));
    form.authMethod = FormAuth::password;
    EXPECT_EQ(secretsOf(form), (ServerSecrets{QStringLiteral(" secret "), std::nullopt}));
    form.password.clear(); // an empty field keeps what is stored
    EXPECT_EQ(secretsOf(form), ServerSecrets{});
}

TEST(ServerForm, ProfilesFromTheForm)
{
    ServerFormData form;
    form.name = QStringLiteral("Prod");
    form.host = QStringLiteral("files.example.org");
    form.port = 2222;
    form.protocol = FormProtocol::automatic;
    form.username = QStringLiteral("ann");
    form.authMethod = FormAuth::sshKey;
    form.keyPath = QStringLiteral("/k/id_ed25519");

    const ServerModel created = newProfile(form);
    EXPECT_EQ(created.name, "Prod");
    EXPECT_EQ(created.protocol, Protocol::sftp);
    EXPECT_EQ(created.port, 2222);
    EXPECT_EQ(created.authMethod, AuthMethod::privateKey);
    EXPECT_EQ(created.privateKeyPath, QStringLiteral("/k/id_ed25519"));
    // The optional second argument replaces the form's name in the profile.
    EXPECT_EQ(newProfile(form, QStringLiteral("test")).name, "test");

    // The path is still in the form at this point; newProfile leaves it out because of the method.
    form.authMethod = FormAuth::password; // a key path is only kept with the key method
    EXPECT_FALSE(newProfile(form).privateKeyPath);

    ServerModel stored = ServerModel::create(QStringLiteral("Old"), QStringLiteral("old.example.org"), 22,
                                             QStringLiteral("bob"), Protocol::ftp, AuthMethod::password);
    stored.isFavorite = true;
    stored.notes = QStringLiteral("keep me");
    form.protocol = FormProtocol::ftps;
    // Starts from the stored profile and lays the form's values over it. Id, creation time,
    // favourite mark and notes therefore survive, while name and protocol come from the form.
    const ServerModel edited = editedProfile(stored, form);
    EXPECT_EQ(edited.id, stored.id);
    EXPECT_EQ(edited.name, "Prod");
    EXPECT_EQ(edited.protocol, Protocol::ftps);
    EXPECT_TRUE(edited.isFavorite);
    EXPECT_EQ(edited.notes, QStringLiteral("keep me"));
    EXPECT_EQ(edited.createdAt, stored.createdAt);

    // Follows a method the form cannot express through formOf and back: it turns into SSH key on
    // the way in and is written as private key on the way out, even with no edit in between.
    ServerModel interactive = stored;
    interactive.authMethod = AuthMethod::keyboardInteractive;
    interactive.privateKeyPath = QStringLiteral("/k/key");
    const ServerFormData back = formOf(interactive);
    EXPECT_EQ(back.authMethod, FormAuth::sshKey);
    EXPECT_EQ(back.keyPath, "/k/key");
    // A profile does not bring its secret into the form, and secretsOf reads an empty field as
    // "keep what is stored".
    EXPECT_TRUE(back.password.isEmpty());
    EXPECT_EQ(editedProfile(interactive, back).authMethod, AuthMethod::privateKey);
}

TEST(ServerForm, TheAgentAndTheBastionBelongToSftp)
{
    // An empty field is valid and means no bastion.
    EXPECT_FALSE(proxyJumpError(QString()));
    EXPECT_FALSE(proxyJumpError(QStringLiteral(" ops@bastion:2200 ")));
    // value_or turns a missing error into "", so the comparison fails cleanly instead of
    // dereferencing an empty optional.
    EXPECT_STREQ(proxyJumpError(QStringLiteral("a,b")).value_or(""), "validation_proxyJumpInvalid");

    ServerFormData form;
    form.name = QStringLiteral("Prod");
    form.host = QStringLiteral("files.example.org");
    form.username = QStringLiteral("ann");
    form.protocol = FormProtocol::sftp;
    form.useAgent = true;
    // The spaces are trimmed when the profile is made, so the value that comes back through formOf
    // is already clean.
    form.proxyJump = QStringLiteral("  ops@bastion:2200 ");
    const ServerModel created = newProfile(form);
    EXPECT_TRUE(created.useAgent);
    EXPECT_EQ(created.proxyJump, QStringLiteral("ops@bastion:2200"));
    const ServerFormData back = formOf(created);
    EXPECT_TRUE(back.useAgent);
    EXPECT_EQ(back.proxyJump, "ops@bastion:2200");

    form.protocol = FormProtocol::ftps; // FTP never goes through either
    // Both the stored profile and the form still hold an agent and a bastion here; the change to
    // FTPS alone removes them from the result.
    const ServerModel ftps = editedProfile(created, form);
    EXPECT_FALSE(ftps.useAgent);
    EXPECT_FALSE(ftps.proxyJump);
    form.protocol = FormProtocol::sftp;
    // Spaces alone count as an empty field. The stored profile has a bastion, so this edit must
    // remove it and not keep the old one, unlike an empty password.
    form.proxyJump = QStringLiteral("   ");
    EXPECT_FALSE(editedProfile(created, form).proxyJump);
}
