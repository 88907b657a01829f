<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name></name>
    <message id="addServer_authMethod">
        <source>Authentication Method</source>
        <extracomment>Server editor: heading above the two authentication option cards (SFTP only).</extracomment>
        <translation>Méthode d’authentification</translation>
    </message>
    <message id="addServer_authentication">
        <source>Authentication</source>
        <extracomment>Server editor: section heading.</extracomment>
        <translation>Authentification</translation>
    </message>
    <message id="addServer_basicInfo">
        <source>Basic Information</source>
        <extracomment>Server editor: section heading.</extracomment>
        <translation>Informations générales</translation>
    </message>
    <message id="addServer_chooseKeyFile">
        <source>Choose key file</source>
        <extracomment>Server editor: tooltip of the folder button next to the key path, and title of the system file picker.</extracomment>
        <translation>Choisir le fichier de clé</translation>
    </message>
    <message id="addServer_connection">
        <source>Connection</source>
        <extracomment>Server editor: section heading (host and port).</extracomment>
        <translation>Connexion</translation>
    </message>
    <message id="addServer_connectionFailed">
        <source>Connection failed. Please check your settings.</source>
        <extracomment>Server editor: red banner after a failed connection test that gave no message of its own.</extracomment>
        <translation>La connexion a échoué. Vérifiez vos paramètres.</translation>
    </message>
    <message id="addServer_connectionSuccess">
        <source>Connection successful!</source>
        <extracomment>Server editor: green banner after a successful connection test.</extracomment>
        <translation>Connexion réussie !</translation>
    </message>
    <message id="addServer_detecting">
        <source>Detecting protocol...</source>
        <extracomment>Server editor: banner with a spinner while the protocol is being detected.</extracomment>
        <translation>Détection du protocole…</translation>
    </message>
    <message id="addServer_host">
        <source>Host</source>
        <extracomment>Server editor: label of the host name field.</extracomment>
        <translation>Hôte</translation>
    </message>
    <message id="addServer_hostHint">
        <source>server.example.com</source>
        <extracomment>Server editor: placeholder of the host field, an example host name (keep it a valid host name).</extracomment>
        <translation>serveur.example.com</translation>
    </message>
    <message id="addServer_importSsh">
        <source>Import from SSH config</source>
        <extracomment>Server editor: button that offers the Host entries of the user&apos;s OpenSSH client configuration (~/.ssh/config) to fill the form.</extracomment>
        <translation>Importer depuis la configuration SSH</translation>
    </message>
    <message id="addServer_importSshEmpty">
        <source>No hosts found in {path}.</source>
        <extracomment>Server editor: the OpenSSH configuration has no Host entry that can be offered. {path} is the file&apos;s path.</extracomment>
        <translation>Aucun hôte trouvé dans {path}.</translation>
    </message>
    <message id="addServer_importSshIgnored">
        <source>Not supported yet and left out: {keywords}</source>
        <extracomment>Server editor: after filling the form from an OpenSSH Host entry, the settings of that entry a server cannot hold yet. {keywords} is a comma-separated list of OpenSSH keywords such as ProxyJump (never translated).</extracomment>
        <translation>Pas encore pris en charge, ignoré : {keywords}</translation>
    </message>
    <message id="addServer_importSshMalformed">
        <source>{file}, line {line}: “{keyword}” cannot be read. Nothing was imported.</source>
        <extracomment>Server editor: the OpenSSH configuration has a line ssh itself would refuse. {file} is a path, {line} a line number, {keyword} the OpenSSH keyword of that line (never translated).</extracomment>
        <translation>{file}, ligne {line} : « {keyword} » est illisible. Rien n’a été importé.</translation>
    </message>
    <message id="addServer_importSshTooDeep">
        <source>{file}: Include files are nested too deeply. Nothing was imported.</source>
        <extracomment>Server editor: the OpenSSH configuration includes files in a loop or more than 16 levels deep. {file} is a path; Include is an OpenSSH keyword (never translated).</extracomment>
        <translation>{file} : les fichiers Include sont imbriqués trop profondément. Rien n’a été importé.</translation>
    </message>
    <message id="addServer_importSshUnreadable">
        <source>{file} cannot be read. Nothing was imported.</source>
        <extracomment>Server editor: a file of the OpenSSH configuration exists but cannot be read. {file} is a path.</extracomment>
        <translation>Impossible de lire {file}. Rien n’a été importé.</translation>
    </message>
    <message id="addServer_keyImportFailed">
        <source>Could not import the key file</source>
        <extracomment>Server editor: transient message when picking the key file failed.</extracomment>
        <translation>Impossible d’importer le fichier de clé</translation>
    </message>
    <message id="addServer_keyPassphrase">
        <source>Key Passphrase (optional)</source>
        <extracomment>Server editor: label of the pass-phrase field of an SSH key.</extracomment>
        <translation>Phrase secrète de la clé (facultatif)</translation>
    </message>
    <message id="addServer_keyPassphraseHint">
        <source>Enter passphrase if key is encrypted</source>
        <extracomment>Server editor: placeholder of the pass-phrase field.</extracomment>
        <translation>Saisissez la phrase secrète si la clé est chiffrée</translation>
    </message>
    <message id="addServer_noProtocolDetected">
        <source>No protocol could be detected</source>
        <extracomment>Server editor: banner when the automatic protocol detection found nothing.</extracomment>
        <translation>Aucun protocole n’a pu être détecté</translation>
    </message>
    <message id="addServer_password">
        <source>Password</source>
        <extracomment>Server editor: label of the server&apos;s password field.</extracomment>
        <translation>Mot de passe</translation>
    </message>
    <message id="addServer_passwordHint">
        <source>Enter password</source>
        <extracomment>Server editor: placeholder of the password field.</extracomment>
        <translation>Saisissez le mot de passe</translation>
    </message>
    <message id="addServer_passwordNotStored">
        <source>The password could not be saved in the system's secure store. Edit the server to enter it again.</source>
        <extracomment>Transient message after saving a server: the system's password store refused the password or key passphrase.</extracomment>
        <translation>Le mot de passe n’a pas pu être enregistré dans le stockage sécurisé du système. Modifiez le serveur pour le saisir à nouveau.</translation>
    </message>
    <message id="addServer_passwordStoreUnavailable">
        <source>No secure password store is available on this system, so the password was not saved. Set up the system's keyring, then edit the server to enter it again.</source>
        <extracomment>Transient message after saving a server on a system without a password store (keyring). &quot;Keyring&quot; is the desktop's password safe.</extracomment>
        <translation>Aucun stockage sécurisé des mots de passe n’est disponible sur ce système : le mot de passe n’a pas été enregistré. Configurez le trousseau du système, puis modifiez le serveur pour le saisir à nouveau.</translation>
    </message>
    <message id="addServer_port">
        <source>Port</source>
        <extracomment>Server editor: label of the port number field.</extracomment>
        <translation>Port</translation>
    </message>
    <message id="addServer_privateKeyHint">
        <source>~/.ssh/id_rsa</source>
        <extracomment>Server editor: placeholder of the private key path field, an example file path (usually kept as is).</extracomment>
        <translation>~/.ssh/id_rsa</translation>
    </message>
    <message id="addServer_privateKeyPath">
        <source>Private Key Path</source>
        <extracomment>Server editor: label of the private key file field.</extracomment>
        <translation>Chemin de la clé privée</translation>
    </message>
    <message id="addServer_protocol">
        <source>Protocol</source>
        <extracomment>Server editor: heading above the protocol selector.</extracomment>
        <translation>Protocole</translation>
    </message>
    <message id="addServer_proxyJump">
        <source>Jump host (optional)</source>
        <extracomment>Server editor (SFTP): label of the field naming one bastion host the connection goes through (OpenSSH&apos;s ProxyJump).</extracomment>
        <translation>Hôte de rebond (facultatif)</translation>
    </message>
    <message id="addServer_proxyJumpHint">
        <source>user@bastion.example.com:22</source>
        <extracomment>Server editor: placeholder of the jump host field. Keep the form user@host:port; the example host may be left as is.</extracomment>
        <translation>utilisateur@bastion.example.com:22</translation>
    </message>
    <message id="addServer_proxyJumpNote">
        <source>The jump host is logged in to with the agent&apos;s keys and the key above, never with this server&apos;s password.</source>
        <extracomment>Server editor: note under the jump host field.</extracomment>
        <translation>La connexion à l’hôte de rebond se fait avec les clés de l’agent et la clé ci-dessus, jamais avec le mot de passe de ce serveur.</translation>
    </message>
    <message id="addServer_serverName">
        <source>Server Name</source>
        <extracomment>Server editor: label of the display name field.</extracomment>
        <translation>Nom du serveur</translation>
    </message>
    <message id="addServer_serverNameHint">
        <source>My Production Server</source>
        <extracomment>Server editor: placeholder of the name field, an example server name.</extracomment>
        <translation>Mon serveur de production</translation>
    </message>
    <message id="addServer_syncPromo">
        <source>Sync your servers across devices</source>
        <extracomment>Account banner in the server editor (shown when signed out): title.</extracomment>
        <translation>Synchronisez vos serveurs sur tous vos appareils</translation>
    </message>
    <message id="addServer_testConnection">
        <source>Test Connection</source>
        <extracomment>Server editor: button in the title bar.</extracomment>
        <translation>Tester la connexion</translation>
    </message>
    <message id="addServer_titleAdd">
        <source>Add Server</source>
        <extracomment>Server editor: screen title when adding a new server.</extracomment>
        <translation>Ajouter un serveur</translation>
    </message>
    <message id="addServer_titleEdit">
        <source>Edit Server</source>
        <extracomment>Server editor: screen title when editing a saved server.</extracomment>
        <translation>Modifier le serveur</translation>
    </message>
    <message id="addServer_useAgent">
        <source>Offer the keys in ssh-agent first</source>
        <extracomment>Server editor (SFTP): switch; the keys of the running ssh-agent are tried before the key file and the password.</extracomment>
        <translation>Proposer d’abord les clés de ssh-agent</translation>
    </message>
    <message id="addServer_username">
        <source>Username</source>
        <extracomment>Server editor: label of the user name field.</extracomment>
        <translation>Nom d’utilisateur</translation>
    </message>
    <message id="addServer_usernameHint">
        <source>john</source>
        <extracomment>Server editor: placeholder of the user name field, an example login name.</extracomment>
        <translation>jean</translation>
    </message>
    <message id="app_engineUnavailable">
        <source>The transfer engine could not be loaded: connections and transfers are unavailable. Please reinstall Varnex.</source>
        <extracomment>Banner across the top of the window when the transfer engine failed to load. Keep the product name &quot;Varnex&quot;.</extracomment>
        <translation>Le moteur de transfert n’a pas pu être chargé : les connexions et les transferts sont indisponibles. Veuillez réinstaller Varnex.</translation>
    </message>
    <message id="auth_changePassword_changing">
        <source>Changing...</source>
        <extracomment>Change-password screen: label of the submit button while the change runs.</extracomment>
        <translation>Modification…</translation>
    </message>
    <message id="auth_changePassword_confirmPassword">
        <source>Confirm New Password</source>
        <extracomment>Change-password screen: caption of the field that repeats the new password.</extracomment>
        <translation>Confirmer le nouveau mot de passe</translation>
    </message>
    <message id="auth_changePassword_currentPassword">
        <source>Current Password</source>
        <extracomment>Change-password screen: caption of the current password field.</extracomment>
        <translation>Mot de passe actuel</translation>
    </message>
    <message id="auth_changePassword_failed">
        <source>Failed to change password. Please try again.</source>
        <extracomment>Change-password screen: error banner when the change failed without a message.</extracomment>
        <translation>Impossible de changer le mot de passe. Veuillez réessayer.</translation>
    </message>
    <message id="auth_changePassword_newPassword">
        <source>New Password</source>
        <extracomment>Change-password screen: caption of the new password field.</extracomment>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message id="auth_changePassword_submit">
        <source>Change Password</source>
        <extracomment>Change-password screen: submit button.</extracomment>
        <translation>Changer le mot de passe</translation>
    </message>
    <message id="auth_changePassword_subtitle">
        <source>Your encrypted vault will be re-secured with the new password</source>
        <extracomment>Change-password screen: subtitle under the title.</extracomment>
        <translation>Votre coffre-fort chiffré sera de nouveau sécurisé avec le nouveau mot de passe</translation>
    </message>
    <message id="auth_changePassword_success">
        <source>Password changed successfully!</source>
        <extracomment>Change-password screen: title of the success box.</extracomment>
        <translation>Mot de passe changé !</translation>
    </message>
    <message id="auth_changePassword_successDesc">
        <source>Your password has been updated and your vault is re-secured</source>
        <extracomment>Change-password screen: subtitle after a successful change.</extracomment>
        <translation>Votre mot de passe a été mis à jour et votre coffre-fort est de nouveau sécurisé</translation>
    </message>
    <message id="auth_changePassword_title">
        <source>Change Password</source>
        <extracomment>Title of the change-password screen; button in the settings that opens it.</extracomment>
        <translation>Changer le mot de passe</translation>
    </message>
    <message id="auth_forgotPassword_backToLogin">
        <source>Back to login</source>
        <extracomment>Forgot-password screen: back link at the top and button after sending.</extracomment>
        <translation>Retour à la connexion</translation>
    </message>
    <message id="auth_forgotPassword_checkEmail">
        <source>Check your email for a reset link</source>
        <extracomment>Forgot-password screen: subtitle after the link was sent.</extracomment>
        <translation>Consultez vos e-mails : un lien de réinitialisation vous a été envoyé</translation>
    </message>
    <message id="auth_forgotPassword_e2eeWarningBody">
        <source>Resetting your password on the website cannot keep your encrypted vault: the server connections stored in your account will be deleted and you will have to add them again.

If you still know your password, use &quot;Change Password&quot; in the settings instead. It keeps your vault and all your servers.</source>
        <extracomment>Forgot-password screen: body of the warning box, two paragraphs separated by a blank line. &quot;Change Password&quot; is the name of a button in the settings: use the same words as auth_changePassword_title.</extracomment>
        <translation>Réinitialiser votre mot de passe sur le site web ne permet pas de conserver votre coffre-fort chiffré : les connexions aux serveurs enregistrées dans votre compte seront supprimées et vous devrez les ajouter à nouveau.

Si vous connaissez encore votre mot de passe, utilisez plutôt « Changer le mot de passe » dans les paramètres. Vous conserverez ainsi votre coffre-fort et tous vos serveurs.</translation>
    </message>
    <message id="auth_forgotPassword_e2eeWarningTitle">
        <source>Your server connections will be lost</source>
        <extracomment>Forgot-password screen: title of the warning box.</extracomment>
        <translation>Vos connexions aux serveurs seront perdues</translation>
    </message>
    <message id="auth_forgotPassword_emailSent">
        <source>Email sent!</source>
        <extracomment>Forgot-password screen: title of the success box.</extracomment>
        <translation>E-mail envoyé !</translation>
    </message>
    <message id="auth_forgotPassword_emailSentMessage">
        <source>If an account exists for {email}, you will receive a password reset link shortly.</source>
        <extracomment>Forgot-password screen: text of the success box. {email} is the address the user typed.</extracomment>
        <translation>Si un compte existe pour {email}, vous recevrez sous peu un lien de réinitialisation du mot de passe.</translation>
    </message>
    <message id="auth_forgotPassword_enterEmail">
        <source>Enter your email to receive a reset link</source>
        <extracomment>Forgot-password screen: subtitle before sending.</extracomment>
        <translation>Saisissez votre adresse e-mail pour recevoir un lien de réinitialisation</translation>
    </message>
    <message id="auth_forgotPassword_failedToSend">
        <source>Could not send the reset link. Please try again.</source>
        <extracomment>Forgot-password screen: error banner when the reset link could not be requested.</extracomment>
        <translation>Impossible d’envoyer le lien de réinitialisation. Veuillez réessayer.</translation>
    </message>
    <message id="auth_forgotPassword_openResetPage">
        <source>Open reset page in browser</source>
        <extracomment>Forgot-password screen: button after sending; opens the web reset page.</extracomment>
        <translation>Ouvrir la page de réinitialisation dans le navigateur</translation>
    </message>
    <message id="auth_forgotPassword_resetViaWebsite">
        <source>Reset via website</source>
        <extracomment>Forgot-password screen: secondary button; opens the web reset page.</extracomment>
        <translation>Réinitialiser sur le site web</translation>
    </message>
    <message id="auth_forgotPassword_sendResetLink">
        <source>Send reset link</source>
        <extracomment>Forgot-password screen: primary button.</extracomment>
        <translation>Envoyer le lien</translation>
    </message>
    <message id="auth_forgotPassword_sending">
        <source>Sending...</source>
        <extracomment>Forgot-password screen: primary button while sending.</extracomment>
        <translation>Envoi…</translation>
    </message>
    <message id="auth_forgotPassword_title">
        <source>Reset your password</source>
        <extracomment>Forgot-password screen: title.</extracomment>
        <translation>Réinitialiser votre mot de passe</translation>
    </message>
    <message id="auth_forgotPassword_useRecoveryKey">
        <source>Use Recovery Key Instead</source>
        <extracomment>Forgot-password screen: low-emphasis button leading to account recovery with the recovery key.</extracomment>
        <translation>Utiliser plutôt la clé de récupération</translation>
    </message>
    <message id="auth_login_emailHint">
        <source>you@example.com</source>
        <extracomment>Sign-in and other account screens: placeholder of the e-mail field, an example address.</extracomment>
        <translation>vous@example.com</translation>
    </message>
    <message id="auth_login_emailLabel">
        <source>Email</source>
        <extracomment>Account screens: caption of the e-mail field.</extracomment>
        <translation>E-mail</translation>
    </message>
    <message id="auth_login_forgotPassword">
        <source>Forgot password?</source>
        <extracomment>Sign-in screen: link under the password field.</extracomment>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message id="auth_login_noAccount">
        <source>Don&apos;t have an account? </source>
        <extracomment>Sign-in screen footer; directly followed by the link auth_login_signUp (&quot;Sign Up&quot;). Keep the trailing space (or none if your language joins the words differently).</extracomment>
        <translation>Vous n’avez pas de compte ? </translation>
    </message>
    <message id="auth_login_passwordHint">
        <source>••••••••</source>
        <extracomment>Sign-in screen: placeholder of the password field (masked dots; usually kept as is).</extracomment>
        <translation>••••••••</translation>
    </message>
    <message id="auth_login_passwordLabel">
        <source>Password</source>
        <extracomment>Sign-in and registration screens: caption of the password field.</extracomment>
        <translation>Mot de passe</translation>
    </message>
    <message id="auth_login_signIn">
        <source>Sign In</source>
        <extracomment>Button: sign in (sign-in screen, account banner of the server editor).</extracomment>
        <translation>Se connecter</translation>
    </message>
    <message id="auth_login_signUp">
        <source>Sign Up</source>
        <extracomment>Sign-in screen: link after auth_login_noAccount that opens registration.</extracomment>
        <translation>S’inscrire</translation>
    </message>
    <message id="auth_login_signingIn">
        <source>Signing in...</source>
        <extracomment>Sign-in screen: the sign-in button while signing in.</extracomment>
        <translation>Connexion…</translation>
    </message>
    <message id="auth_login_subtitle">
        <source>Sign in to sync your servers across devices</source>
        <extracomment>Sign-in screen: subtitle under the title.</extracomment>
        <translation>Connectez-vous pour synchroniser vos serveurs sur tous vos appareils</translation>
    </message>
    <message id="auth_login_title">
        <source>Sign In</source>
        <extracomment>Title of the sign-in screen; &quot;Sign In&quot; link on the registration screen; button in the settings.</extracomment>
        <translation>Se connecter</translation>
    </message>
    <message id="auth_logout_confirmMessage">
        <source>Your servers and their passwords will be removed from this device. They stay in your encrypted cloud vault and come back at your next sign-in.</source>
        <extracomment>Settings: text of the sign-out confirmation dialog.</extracomment>
        <translation>Vos serveurs et leurs mots de passe seront supprimés de cet appareil. Ils restent dans votre coffre-fort chiffré dans le cloud et seront restaurés lors de votre prochaine connexion.</translation>
    </message>
    <message id="auth_logout_confirmTitle">
        <source>Sign out?</source>
        <extracomment>Settings: title of the sign-out confirmation dialog.</extracomment>
        <translation>Se déconnecter ?</translation>
    </message>
    <message id="auth_method_password">
        <source>Password</source>
        <extracomment>Server editor: option card for password authentication.</extracomment>
        <translation>Mot de passe</translation>
    </message>
    <message id="auth_method_sshKey">
        <source>SSH Key</source>
        <extracomment>Server editor: option card for SSH key authentication.</extracomment>
        <translation>Clé SSH</translation>
    </message>
    <message id="auth_recoverWithKey_backToLogin">
        <source>Back to Login</source>
        <extracomment>Account-recovery screen: back link.</extracomment>
        <translation>Retour à la connexion</translation>
    </message>
    <message id="auth_recoverWithKey_confirmPasswordLabel">
        <source>Confirm New Password</source>
        <extracomment>Account-recovery screen: caption of the password confirmation field.</extracomment>
        <translation>Confirmer le nouveau mot de passe</translation>
    </message>
    <message id="auth_recoverWithKey_failed">
        <source>Recovery failed. Please check your recovery key and try again.</source>
        <extracomment>Account-recovery screen: error banner when recovery failed without a message.</extracomment>
        <translation>La récupération a échoué. Vérifiez votre clé de récupération et réessayez.</translation>
    </message>
    <message id="auth_recoverWithKey_newPasswordLabel">
        <source>New Password</source>
        <extracomment>Account-recovery screen: caption of the new password field.</extracomment>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message id="auth_recoverWithKey_recovering">
        <source>Recovering...</source>
        <extracomment>Account-recovery screen: submit button while recovering.</extracomment>
        <translation>Récupération…</translation>
    </message>
    <message id="auth_recoverWithKey_recoveryKeyHint">
        <source>XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX</source>
        <extracomment>Account-recovery screen: placeholder showing the format of a recovery key. Keep as is.</extracomment>
        <translation>XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX</translation>
    </message>
    <message id="auth_recoverWithKey_recoveryKeyLabel">
        <source>Recovery Key</source>
        <extracomment>Account-recovery screen: caption of the recovery key field.</extracomment>
        <translation>Clé de récupération</translation>
    </message>
    <message id="auth_recoverWithKey_submit">
        <source>Recover Account</source>
        <extracomment>Account-recovery screen: submit button.</extracomment>
        <translation>Récupérer le compte</translation>
    </message>
    <message id="auth_recoverWithKey_subtitle">
        <source>Enter your recovery key and set a new password</source>
        <extracomment>Account-recovery screen: subtitle.</extracomment>
        <translation>Saisissez votre clé de récupération et choisissez un nouveau mot de passe</translation>
    </message>
    <message id="auth_recoverWithKey_success">
        <source>Account Recovered</source>
        <extracomment>Account-recovery screen: title of the success box.</extracomment>
        <translation>Compte récupéré</translation>
    </message>
    <message id="auth_recoverWithKey_successDesc">
        <source>Your password has been updated. You are now logged in.</source>
        <extracomment>Account-recovery screen: text of the success box.</extracomment>
        <translation>Votre mot de passe a été mis à jour. Vous êtes maintenant connecté.</translation>
    </message>
    <message id="auth_recoverWithKey_title">
        <source>Account Recovery</source>
        <extracomment>Account-recovery screen: title.</extracomment>
        <translation>Récupération du compte</translation>
    </message>
    <message id="auth_recoveryKey_confirmLabel">
        <source>I have saved my recovery key in a secure place</source>
        <extracomment>Recovery-key set-up screen: check box the user must tick before continuing.</extracomment>
        <translation>J’ai conservé ma clé de récupération en lieu sûr</translation>
    </message>
    <message id="auth_recoveryKey_continue">
        <source>Continue</source>
        <extracomment>Recovery-key set-up screen: primary button.</extracomment>
        <translation>Continuer</translation>
    </message>
    <message id="auth_recoveryKey_copied">
        <source>Copied!</source>
        <extracomment>Recovery-key set-up screen: shown briefly after copying the key.</extracomment>
        <translation>Copié !</translation>
    </message>
    <message id="auth_recoveryKey_failed">
        <source>Failed to generate recovery key. Please try again.</source>
        <extracomment>Recovery-key set-up screen: error text.</extracomment>
        <translation>Impossible de générer la clé de récupération. Veuillez réessayer.</translation>
    </message>
    <message id="auth_recoveryKey_generating">
        <source>Generating recovery key...</source>
        <extracomment>Recovery-key set-up screen: text next to a spinner.</extracomment>
        <translation>Génération de la clé de récupération…</translation>
    </message>
    <message id="auth_recoveryKey_keyLabel">
        <source>Your recovery key</source>
        <extracomment>Recovery-key set-up screen: caption above the generated key.</extracomment>
        <translation>Votre clé de récupération</translation>
    </message>
    <message id="auth_recoveryKey_passwordPrompt">
        <source>Enter your current password to create your recovery key. A new key replaces any earlier one.</source>
        <extracomment>Recovery-key set-up screen: text above the current-password field, shown before the key is generated.</extracomment>
        <translation>Saisissez votre mot de passe actuel pour créer votre clé de récupération. Une nouvelle clé remplace toute clé précédente.</translation>
    </message>
    <message id="auth_recoveryKey_retry">
        <source>Retry</source>
        <extracomment>Recovery-key set-up screen: button that generates the key again.</extracomment>
        <translation>Réessayer</translation>
    </message>
    <message id="auth_recoveryKey_setupSubtitle">
        <source>Keep this key safe. You will need it to recover your account if you forget your password.</source>
        <extracomment>Recovery-key set-up screen: subtitle.</extracomment>
        <translation>Conservez cette clé en lieu sûr. Vous en aurez besoin pour récupérer votre compte si vous oubliez votre mot de passe.</translation>
    </message>
    <message id="auth_recoveryKey_setupTitle">
        <source>Save Your Recovery Key</source>
        <extracomment>Recovery-key set-up screen: title.</extracomment>
        <translation>Conservez votre clé de récupération</translation>
    </message>
    <message id="auth_recoveryKey_skip">
        <source>Skip (not recommended)</source>
        <extracomment>Recovery-key set-up screen: low-emphasis button that skips the step.</extracomment>
        <translation>Ignorer (déconseillé)</translation>
    </message>
    <message id="auth_recoveryKey_warningBody">
        <source>This key can only be shown once. Save it in a password manager or secure location. Without it, a forgotten password means permanent data loss.</source>
        <extracomment>Recovery-key set-up screen: body of the warning box.</extracomment>
        <translation>Cette clé ne peut être affichée qu’une seule fois. Enregistrez-la dans un gestionnaire de mots de passe ou dans un autre endroit sûr. Sans elle, un mot de passe oublié signifie la perte définitive de vos données.</translation>
    </message>
    <message id="auth_recoveryKey_warningTitle">
        <source>Store this securely</source>
        <extracomment>Recovery-key set-up screen: title of the warning box.</extracomment>
        <translation>À conserver en lieu sûr</translation>
    </message>
    <message id="auth_register_alreadyHaveAccount">
        <source>Already have an account? </source>
        <extracomment>Registration screen footer; directly followed by a &quot;Sign In&quot; link. Keep the trailing space (or none if your language joins the words differently).</extracomment>
        <translation>Vous avez déjà un compte ? </translation>
    </message>
    <message id="auth_register_confirmPasswordLabel">
        <source>Confirm Password</source>
        <extracomment>Registration screen: caption of the password confirmation field.</extracomment>
        <translation>Confirmer le mot de passe</translation>
    </message>
    <message id="auth_register_createAccount">
        <source>Create Account</source>
        <extracomment>Button: create an account (registration screen, account banner of the server editor).</extracomment>
        <translation>Créer un compte</translation>
    </message>
    <message id="auth_register_creatingAccount">
        <source>Creating account...</source>
        <extracomment>Registration screen: submit button while the account is created.</extracomment>
        <translation>Création du compte…</translation>
    </message>
    <message id="auth_register_nameHint">
        <source>John Doe</source>
        <extracomment>Registration screen: placeholder of the name field, an example person&apos;s name.</extracomment>
        <translation>Jean Dupont</translation>
    </message>
    <message id="auth_register_nameLabel">
        <source>Name (optional)</source>
        <extracomment>Registration screen: caption of the name field.</extracomment>
        <translation>Nom (facultatif)</translation>
    </message>
    <message id="auth_register_subtitle">
        <source>Start syncing your servers for free</source>
        <extracomment>Registration screen: subtitle.</extracomment>
        <translation>Synchronisez vos serveurs gratuitement</translation>
    </message>
    <message id="auth_register_title">
        <source>Create Account</source>
        <extracomment>Title of the registration screen.</extracomment>
        <translation>Créer un compte</translation>
    </message>
    <message id="auth_sessionNotRemembered">
        <source>No secure password store is available on this system, so you will stay signed in only until Varnex is closed. Set up the system's keyring to be remembered next time.</source>
        <extracomment>Transient message after signing in on a system without a password store (keyring): the session is kept for this run only. &quot;Keyring&quot; is the desktop's password safe.</extracomment>
        <translation>Aucun stockage sécurisé des mots de passe n’est disponible sur ce système : vous resterez connecté seulement jusqu’à la fermeture de Varnex. Configurez le trousseau du système pour que la connexion soit mémorisée la prochaine fois.</translation>
    </message>
    <message id="browser_clear">
        <source>Clear</source>
        <extracomment>File browser: link in the search results bar that closes the search.</extracomment>
        <translation>Effacer</translation>
    </message>
    <message id="browser_collapse">
        <source>Collapse</source>
        <extracomment>Tooltip: collapse the sidebar or the transfers panel.</extracomment>
        <translation>Réduire</translation>
    </message>
    <message id="browser_connect">
        <source>Connect</source>
        <extracomment>File browser: button on the welcome panel that connects to the server.</extracomment>
        <translation>Connecter</translation>
    </message>
    <message id="browser_connectionError">
        <source>Connection Error</source>
        <extracomment>File browser: title of the error panel when the connection failed.</extracomment>
        <translation>Erreur de connexion</translation>
    </message>
    <message id="browser_context_delete">
        <source>Delete</source>
        <extracomment>File browser: context menu entry for a file or folder.</extracomment>
        <translation>Supprimer</translation>
    </message>
    <message id="browser_context_download">
        <source>Download</source>
        <extracomment>File browser: context menu entry for a file.</extracomment>
        <translation>Télécharger</translation>
    </message>
    <message id="browser_context_edit">
        <source>Edit</source>
        <extracomment>File browser: context menu entry that opens a text file in the code editor.</extracomment>
        <translation>Modifier</translation>
    </message>
    <message id="browser_context_extract">
        <source>Extract</source>
        <extracomment>File browser: context menu entry for an archive file (unpack it on the server).</extracomment>
        <translation>Extraire</translation>
    </message>
    <message id="browser_context_preview">
        <source>Preview</source>
        <extracomment>File browser: context menu entry for a file.</extracomment>
        <translation>Aperçu</translation>
    </message>
    <message id="browser_context_properties">
        <source>Properties</source>
        <extracomment>File browser: context menu entry, also the title of the properties dialog.</extracomment>
        <translation>Propriétés</translation>
    </message>
    <message id="browser_deleteSelected">
        <source>Delete selected</source>
        <extracomment>File browser (compact): multi-select action.</extracomment>
        <translation>Supprimer la sélection</translation>
    </message>
    <message id="browser_deleteSelectedConfirm">
        <source>Delete {count} selected items?</source>
        <extracomment>File browser (compact): confirmation message before deleting the selection. {count} is a number, 2 or more in practice.</extracomment>
        <translation>Supprimer les {count} éléments sélectionnés ?</translation>
    </message>
    <message id="browser_downloadSelected">
        <source>Download selected</source>
        <extracomment>File browser (compact): multi-select action.</extracomment>
        <translation>Télécharger la sélection</translation>
    </message>
    <message id="browser_dropToUpload">
        <source>Drop files to upload</source>
        <extracomment>File browser: overlay text while files are dragged over the window.</extracomment>
        <translation>Déposez des fichiers pour les envoyer</translation>
    </message>
    <message id="browser_editServer">
        <source>Edit Server</source>
        <extracomment>File browser: button on the connection error panel and menu entry.</extracomment>
        <translation>Modifier le serveur</translation>
    </message>
    <message id="browser_emptyFolder">
        <source>This folder is empty</source>
        <extracomment>File browser: empty list.</extracomment>
        <translation>Ce dossier est vide</translation>
    </message>
    <message id="browser_expand">
        <source>Expand</source>
        <extracomment>Tooltip: expand the sidebar or the transfers panel.</extracomment>
        <translation>Développer</translation>
    </message>
    <message id="browser_favorites">
        <source>Favorites</source>
        <extracomment>File browser sidebar: section heading for favourite servers.</extracomment>
        <translation>Favoris</translation>
    </message>
    <message id="browser_fileName">
        <source>File name</source>
        <extracomment>New-file dialog: label of the name field.</extracomment>
        <translation>Nom du fichier</translation>
    </message>
    <message id="browser_fileNameHint">
        <source>example.txt</source>
        <extracomment>New-file dialog: placeholder, an example file name.</extracomment>
        <translation>exemple.txt</translation>
    </message>
    <message id="browser_goBack">
        <source>Go Back</source>
        <extracomment>File browser toolbar: tooltip of the back button (goes to the parent folder).</extracomment>
        <translation>Retour</translation>
    </message>
    <message id="browser_goUp">
        <source>Go Up</source>
        <extracomment>File browser toolbar: tooltip of the up button (goes to the parent folder).</extracomment>
        <translation>Dossier parent</translation>
    </message>
    <message id="browser_gridView">
        <source>Grid View</source>
        <extracomment>File browser toolbar: tooltip that switches to the grid view.</extracomment>
        <translation>Vue en grille</translation>
    </message>
    <message id="browser_listView">
        <source>List View</source>
        <extracomment>File browser toolbar: tooltip that switches to the list view.</extracomment>
        <translation>Vue en liste</translation>
    </message>
    <message id="browser_moreActions">
        <source>More actions</source>
        <extracomment>File browser: tooltip of the overflow menu button.</extracomment>
        <translation>Plus d’actions</translation>
    </message>
    <message id="browser_newFile">
        <source>New File</source>
        <extracomment>New-file dialog: title; also the menu entry.</extracomment>
        <translation>Nouveau fichier</translation>
    </message>
    <message id="browser_newFileShortcut">
        <source>New File ({shortcut})</source>
        <extracomment>File browser toolbar: tooltip. {shortcut} is a keyboard shortcut such as &quot;Ctrl+N&quot;.</extracomment>
        <translation>Nouveau fichier ({shortcut})</translation>
    </message>
    <message id="browser_newFolder">
        <source>New Folder (Ctrl+Shift+N)</source>
        <extracomment>File browser toolbar: tooltip with its keyboard shortcut. Keep &quot;Ctrl+Shift+N&quot;.</extracomment>
        <translation>Nouveau dossier (Ctrl+Shift+N)</translation>
    </message>
    <message id="browser_noFilesMatch">
        <source>No files match &quot;{query}&quot;</source>
        <extracomment>File browser: empty list while searching. {query} is the search text.</extracomment>
        <translation>Aucun fichier ne correspond à « {query} »</translation>
    </message>
    <message id="browser_nodejs">
        <source>Node.js</source>
        <extracomment>File browser sidebar and menus: entry that opens the Node.js dashboard. Product name, usually kept.</extracomment>
        <translation>Node.js</translation>
    </message>
    <message id="browser_pressBackAgainToLeave">
        <source>Press back again to leave this server</source>
        <extracomment>File browser (compact): message after the first press of the system back button.</extracomment>
        <translation>Appuyez de nouveau sur Retour pour quitter ce serveur</translation>
    </message>
    <message id="browser_refresh">
        <source>Refresh (Ctrl+R)</source>
        <extracomment>Tooltip of refresh buttons (file browser toolbar, Node.js dashboard). Keep &quot;Ctrl+R&quot;.</extracomment>
        <translation>Actualiser (Ctrl+R)</translation>
    </message>
    <message id="browser_resultsFor" numerus="yes">
        <source>%n result(s) for &quot;{query}&quot;</source>
        <extracomment>File browser: search results bar. PLURAL message: one form per plural category of your language; %n is the number of results, {query} the search text.</extracomment>
        <translation>
            <numerusform>%n résultat pour « {query} »</numerusform>
            <numerusform>%n résultats pour « {query} »</numerusform>
        </translation>
    </message>
    <message id="browser_search">
        <source>Search (Ctrl+F)</source>
        <extracomment>File browser toolbar: button that opens the search field. Keep &quot;Ctrl+F&quot;.</extracomment>
        <translation>Rechercher (Ctrl+F)</translation>
    </message>
    <message id="browser_searchHint">
        <source>Search files...</source>
        <extracomment>File browser: placeholder of the search field.</extracomment>
        <translation>Rechercher des fichiers…</translation>
    </message>
    <message id="browser_selectAll">
        <source>Select all</source>
        <extracomment>File browser (compact): multi-select action.</extracomment>
        <translation>Tout sélectionner</translation>
    </message>
    <message id="browser_selectedCount">
        <source>{count} selected</source>
        <extracomment>File browser (compact): title bar in multi-select mode. {count} is the number of selected items.</extracomment>
        <translation>Sélection : {count}</translation>
    </message>
    <message id="browser_servers">
        <source>Servers</source>
        <extracomment>File browser sidebar: section heading; also the title when the server is unknown.</extracomment>
        <translation>Serveurs</translation>
    </message>
    <message id="browser_sshConsole">
        <source>SSH Console</source>
        <extracomment>File browser toolbar and menus: opens the SSH console.</extracomment>
        <translation>Console SSH</translation>
    </message>
    <message id="browser_upload">
        <source>Upload</source>
        <extracomment>File browser toolbar: upload button.</extracomment>
        <translation>Envoyer</translation>
    </message>
    <message id="browser_uploadTo">
        <source>Files will be uploaded to {path}</source>
        <extracomment>File browser: drop overlay. {path} is a remote folder path such as /var/www.</extracomment>
        <translation>Les fichiers seront envoyés vers {path}</translation>
    </message>
    <message id="browser_welcomeMessage">
        <source>Click on a server in the sidebar to connect and start browsing files.</source>
        <extracomment>File browser: welcome panel text before connecting.</extracomment>
        <translation>Cliquez sur un serveur dans la barre latérale pour vous y connecter et parcourir ses fichiers.</translation>
    </message>
    <message id="browser_welcomeTitle">
        <source>Welcome to Varnex</source>
        <extracomment>File browser: welcome panel title. Keep the product name &quot;Varnex&quot;.</extracomment>
        <translation>Bienvenue dans Varnex</translation>
    </message>
    <message id="common_addServer">
        <source>Add Server</source>
        <extracomment>Tooltip and button that opens the server editor (sidebar &quot;+&quot;, server list).</extracomment>
        <translation>Ajouter un serveur</translation>
    </message>
    <message id="common_back">
        <source>Back</source>
        <extracomment>Back link or button on account screens.</extracomment>
        <translation>Retour</translation>
    </message>
    <message id="common_cancel">
        <source>Cancel</source>
        <extracomment>Button or tooltip: cancel (dialogs, transfers, editors). Shared by many screens.</extracomment>
        <translation>Annuler</translation>
    </message>
    <message id="common_close">
        <source>Close</source>
        <extracomment>Button or tooltip: close a dialog, preview or panel.</extracomment>
        <translation>Fermer</translation>
    </message>
    <message id="common_confirm">
        <source>Confirm</source>
        <extracomment>Button: default label of the confirm button of confirmation dialogs.</extracomment>
        <translation>Confirmer</translation>
    </message>
    <message id="common_copy">
        <source>Copy</source>
        <extracomment>Button or tooltip: copy to the clipboard.</extracomment>
        <translation>Copier</translation>
    </message>
    <message id="common_create">
        <source>Create</source>
        <extracomment>Button: create (new-folder and new-file dialogs).</extracomment>
        <translation>Créer</translation>
    </message>
    <message id="common_delete">
        <source>Delete</source>
        <extracomment>Button: delete (red confirm button of delete dialogs, menu entries).</extracomment>
        <translation>Supprimer</translation>
    </message>
    <message id="common_download">
        <source>Download</source>
        <extracomment>Button or tooltip: download a file (previews, update dialog).</extracomment>
        <translation>Télécharger</translation>
    </message>
    <message id="common_edit">
        <source>Edit</source>
        <extracomment>Button: edit (permissions in the properties dialog, server entries).</extracomment>
        <translation>Modifier</translation>
    </message>
    <message id="common_hidePassword">
        <source>Hide password</source>
        <extracomment>Name of the eye button in a password field while the text is shown (screen readers, tooltip).</extracomment>
        <translation>Masquer le mot de passe</translation>
    </message>
    <message id="common_notSet">
        <source>Not set</source>
        <extracomment>Settings: shown instead of a value that is not set (e.g. no default download folder).</extracomment>
        <translation>Non défini</translation>
    </message>
    <message id="common_or">
        <source>or</source>
        <extracomment>Divider between two alternatives (&quot;Get Started — or — Sign In&quot;); lower case.</extracomment>
        <translation>ou</translation>
    </message>
    <message id="common_rename">
        <source>Rename</source>
        <extracomment>Button and menu entry: rename a file or folder.</extracomment>
        <translation>Renommer</translation>
    </message>
    <message id="common_reset">
        <source>Reset</source>
        <extracomment>Settings: button that restores all defaults.</extracomment>
        <translation>Réinitialiser</translation>
    </message>
    <message id="common_retry">
        <source>Retry</source>
        <extracomment>Button: try again (connection errors, failed transfers, update errors).</extracomment>
        <translation>Réessayer</translation>
    </message>
    <message id="common_save">
        <source>Save</source>
        <extracomment>Button: save (code editor page, save-command dialog).</extracomment>
        <translation>Enregistrer</translation>
    </message>
    <message id="common_settings">
        <source>Settings</source>
        <extracomment>Settings screen title; menu entries and buttons that open it.</extracomment>
        <translation>Paramètres</translation>
    </message>
    <message id="common_showPassword">
        <source>Show password</source>
        <extracomment>Name of the eye button in a password field while the text is hidden (screen readers, tooltip).</extracomment>
        <translation>Afficher le mot de passe</translation>
    </message>
    <message id="dialog_deleteFile_message">
        <source>Are you sure you want to delete &quot;{name}&quot;?</source>
        <extracomment>Delete-file dialog: message. {name} is a file name.</extracomment>
        <translation>Voulez-vous vraiment supprimer « {name} » ?</translation>
    </message>
    <message id="dialog_deleteFile_title">
        <source>Delete File</source>
        <extracomment>Delete dialog: title (one file, or several selected items).</extracomment>
        <translation>Supprimer le fichier</translation>
    </message>
    <message id="dialog_deleteFolderCount_message">
        <source>&quot;{name}&quot; is not empty. Entries inside it: {count}. All of them will be deleted; this cannot be undone.</source>
        <extracomment>Delete-folder dialog for a folder that is not empty. {name} is a folder name, {count} a whole number of files and folders inside it (at any depth).</extracomment>
        <translation>« {name} » n’est pas vide. Éléments qu’il contient : {count}. Tous seront supprimés ; cette action est irréversible.</translation>
    </message>
    <message id="dialog_deleteFolder_message">
        <source>Are you sure you want to delete the folder &quot;{name}&quot; and all its contents?</source>
        <extracomment>Delete-folder dialog: message. {name} is a folder name.</extracomment>
        <translation>Voulez-vous vraiment supprimer le dossier « {name} » et tout son contenu ?</translation>
    </message>
    <message id="dialog_deleteFolder_title">
        <source>Delete Folder</source>
        <extracomment>Delete-folder dialog: title.</extracomment>
        <translation>Supprimer le dossier</translation>
    </message>
    <message id="dialog_deleteServer_messageWithWarning">
        <source>Are you sure you want to delete &quot;{name}&quot;?

This action cannot be undone.</source>
        <extracomment>Delete-server dialog: message, two paragraphs separated by a blank line. {name} is the server&apos;s display name.</extracomment>
        <translation>Voulez-vous vraiment supprimer « {name} » ?

Cette action est irréversible.</translation>
    </message>
    <message id="dialog_deleteServer_title">
        <source>Delete Server</source>
        <extracomment>Delete-server dialog: title.</extracomment>
        <translation>Supprimer le serveur</translation>
    </message>
    <message id="dialog_overwrite_message">
        <source>&quot;{name}&quot; already exists in this folder. Do you want to replace it?</source>
        <extracomment>Upload: overwrite question. {name} is a file name.</extracomment>
        <translation>« {name} » existe déjà dans ce dossier. Voulez-vous le remplacer ?</translation>
    </message>
    <message id="dialog_overwrite_replace">
        <source>Replace</source>
        <extracomment>Overwrite dialog: button, replace this file.</extracomment>
        <translation>Remplacer</translation>
    </message>
    <message id="dialog_overwrite_replaceAll">
        <source>Replace all</source>
        <extracomment>Overwrite dialog: button, replace this and all further existing files.</extracomment>
        <translation>Tout remplacer</translation>
    </message>
    <message id="dialog_overwrite_skip">
        <source>Skip</source>
        <extracomment>Overwrite dialog: button, keep the existing file and go on.</extracomment>
        <translation>Ignorer</translation>
    </message>
    <message id="dialog_overwrite_title">
        <source>Replace existing file?</source>
        <extracomment>Overwrite dialog: title.</extracomment>
        <translation>Remplacer le fichier existant ?</translation>
    </message>
    <message id="dialog_renameFile_title">
        <source>Rename File</source>
        <extracomment>Rename dialog: title for a file.</extracomment>
        <translation>Renommer le fichier</translation>
    </message>
    <message id="dialog_renameFolder_title">
        <source>Rename Folder</source>
        <extracomment>Rename dialog: title for a folder.</extracomment>
        <translation>Renommer le dossier</translation>
    </message>
    <message id="dialog_rename_hint">
        <source>Enter new name</source>
        <extracomment>Rename dialog: placeholder of the name field.</extracomment>
        <translation>Saisissez le nouveau nom</translation>
    </message>
    <message id="dialog_rename_label">
        <source>New name</source>
        <extracomment>Rename dialog: label of the name field.</extracomment>
        <translation>Nouveau nom</translation>
    </message>
    <message id="editor_conflict_message">
        <source>&quot;{name}&quot; has changed on the server since you opened it. Overwrite it with your version, or save your version as a copy?</source>
        <extracomment>Code editor: the question when saving a file that changed on the server. {name} is a file name.</extracomment>
        <translation>« {name} » a été modifié sur le serveur depuis son ouverture. Voulez-vous l’écraser avec votre version ou enregistrer votre version comme copie ?</translation>
    </message>
    <message id="editor_conflict_overwrite">
        <source>Overwrite</source>
        <extracomment>Code editor: button of the changed-on-server question that replaces the server's file.</extracomment>
        <translation>Écraser</translation>
    </message>
    <message id="editor_conflict_saveCopy">
        <source>Save as a copy</source>
        <extracomment>Code editor: button of the changed-on-server question that keeps both files.</extracomment>
        <translation>Enregistrer une copie</translation>
    </message>
    <message id="editor_conflict_title">
        <source>File changed on the server</source>
        <extracomment>Code editor: title of the question when the file changed on the server since it was opened.</extracomment>
        <translation>Fichier modifié sur le serveur</translation>
    </message>
    <message id="editor_copyName">
        <source>{name} (copy){extension}</source>
        <extracomment>Code editor: name of the copy saved beside a changed file. {name} is the file name without its extension, {extension} the extension with its dot (may be empty). Keep it a valid file name.</extracomment>
        <translation>{name} (copie){extension}</translation>
    </message>
    <message id="editor_copyNameNumbered">
        <source>{name} (copy {number}){extension}</source>
        <extracomment>Code editor: name of a further copy. {name} is the file name without its extension, {number} a whole number from 2, {extension} the extension with its dot (may be empty). Keep it a valid file name.</extracomment>
        <translation>{name} (copie {number}){extension}</translation>
    </message>
    <message id="editor_discard">
        <source>Discard</source>
        <extracomment>Code editor: button in the unsaved-changes dialog that closes without saving.</extracomment>
        <translation>Abandonner</translation>
    </message>
    <message id="editor_errorSavingFile">
        <source>Error saving file: {error}</source>
        <extracomment>Code editor: transient message. {error} is an error text, often in English.</extracomment>
        <translation>Erreur lors de l’enregistrement du fichier : {error}</translation>
    </message>
    <message id="editor_fileSavedSuccess">
        <source>File saved successfully</source>
        <extracomment>Code editor: transient message after saving.</extracomment>
        <translation>Fichier enregistré</translation>
    </message>
    <message id="editor_linesCount">
        <source>{count} lines</source>
        <extracomment>Code editor and text preview footer: number of lines of the file.</extracomment>
        <translation>{count} lignes</translation>
    </message>
    <message id="editor_modified">
        <source>Modified</source>
        <extracomment>Code editor: badge while the text has unsaved changes.</extracomment>
        <translation>Modifié</translation>
    </message>
    <message id="editor_notUtf8">
        <source>The file is not valid UTF-8 text</source>
        <extracomment>File browser: why a file cannot be opened in the editor (follows 'Error opening file: ').</extracomment>
        <translation>Le fichier n’est pas un texte UTF-8 valide</translation>
    </message>
    <message id="editor_save">
        <source>Save</source>
        <extracomment>Code editor: save button.</extracomment>
        <translation>Enregistrer</translation>
    </message>
    <message id="editor_savedAsCopy">
        <source>Saved as &quot;{name}&quot;</source>
        <extracomment>Code editor: transient message after saving as a copy. {name} is the copy's file name.</extracomment>
        <translation>Enregistré sous « {name} »</translation>
    </message>
    <message id="editor_saving">
        <source>Saving...</source>
        <extracomment>Code editor and properties dialog: button while saving.</extracomment>
        <translation>Enregistrement…</translation>
    </message>
    <message id="editor_unsavedChanges">
        <source>Unsaved Changes</source>
        <extracomment>Code editor: title of the dialog shown when closing with unsaved changes.</extracomment>
        <translation>Modifications non enregistrées</translation>
    </message>
    <message id="editor_unsavedChangesMessage">
        <source>You have unsaved changes. Do you want to discard them?</source>
        <extracomment>Code editor: message of the unsaved-changes dialog.</extracomment>
        <translation>Certaines modifications n’ont pas été enregistrées. Voulez-vous les abandonner ?</translation>
    </message>
    <message id="error_goHome">
        <source>Go Home</source>
        <extracomment>Error screen: button that returns to the start screen.</extracomment>
        <translation>Retour à l’accueil</translation>
    </message>
    <message id="error_pageNotFound">
        <source>Page not found</source>
        <extracomment>Error screen for an unknown location.</extracomment>
        <translation>Page introuvable</translation>
    </message>
    <message id="fileList_columnModified">
        <source>Modified</source>
        <extracomment>File list: column header (modification date).</extracomment>
        <translation>Modifié</translation>
    </message>
    <message id="fileList_columnName">
        <source>Name</source>
        <extracomment>File list: column header.</extracomment>
        <translation>Nom</translation>
    </message>
    <message id="fileList_columnSize">
        <source>Size</source>
        <extracomment>File list: column header.</extracomment>
        <translation>Taille</translation>
    </message>
    <message id="fileProps_apply">
        <source>Apply</source>
        <extracomment>Properties dialog: button that applies changed permissions.</extracomment>
        <translation>Appliquer</translation>
    </message>
    <message id="fileProps_contains">
        <source>Contains</source>
        <extracomment>Properties dialog: row label for the number of items in a folder.</extracomment>
        <translation>Contenu</translation>
    </message>
    <message id="fileProps_execute">
        <source>Execute</source>
        <extracomment>Properties dialog: permission table column (Unix execute right).</extracomment>
        <translation>Exécution</translation>
    </message>
    <message id="fileProps_group">
        <source>Group</source>
        <extracomment>Properties dialog: permission table row (the owning group).</extracomment>
        <translation>Groupe</translation>
    </message>
    <message id="fileProps_itemsCount">
        <source>{count} items</source>
        <extracomment>Properties dialog: value of the &quot;Contains&quot; row. {count} is a number.</extracomment>
        <translation>{count} éléments</translation>
    </message>
    <message id="fileProps_location">
        <source>Location</source>
        <extracomment>Properties dialog: row label for the parent folder.</extracomment>
        <translation>Emplacement</translation>
    </message>
    <message id="fileProps_modified">
        <source>Modified</source>
        <extracomment>Properties dialog: row label for the modification time.</extracomment>
        <translation>Modifié</translation>
    </message>
    <message id="fileProps_others">
        <source>Others</source>
        <extracomment>Properties dialog: permission table row (all other users).</extracomment>
        <translation>Autres</translation>
    </message>
    <message id="fileProps_owner">
        <source>Owner</source>
        <extracomment>Properties dialog: permission table row (the owning user).</extracomment>
        <translation>Propriétaire</translation>
    </message>
    <message id="fileProps_pathCopied">
        <source>Path copied to clipboard</source>
        <extracomment>Properties dialog: transient message after copying the path.</extracomment>
        <translation>Chemin copié dans le presse-papiers</translation>
    </message>
    <message id="fileProps_permissions">
        <source>Permissions</source>
        <extracomment>Properties dialog: section heading.</extracomment>
        <translation>Permissions</translation>
    </message>
    <message id="fileProps_permissionsFailed">
        <source>Failed to update permissions</source>
        <extracomment>Properties dialog: transient error message.</extracomment>
        <translation>Impossible de modifier les permissions</translation>
    </message>
    <message id="fileProps_permissionsUpdated">
        <source>Permissions updated successfully</source>
        <extracomment>Properties dialog: transient message.</extracomment>
        <translation>Permissions mises à jour</translation>
    </message>
    <message id="fileProps_read">
        <source>Read</source>
        <extracomment>Properties dialog: permission table column (Unix read right).</extracomment>
        <translation>Lecture</translation>
    </message>
    <message id="fileProps_size">
        <source>Size</source>
        <extracomment>Properties dialog: row label for the file size.</extracomment>
        <translation>Taille</translation>
    </message>
    <message id="fileProps_type">
        <source>Type</source>
        <extracomment>Properties dialog: row label for the kind of item.</extracomment>
        <translation>Type</translation>
    </message>
    <message id="fileProps_typeFile">
        <source>File</source>
        <extracomment>Properties dialog: type of a file without extension.</extracomment>
        <translation>Fichier</translation>
    </message>
    <message id="fileProps_typeFileExt">
        <source>{extension} File</source>
        <extracomment>Properties dialog: type of a file. {extension} is the extension in capitals, e.g. &quot;PDF&quot; gives &quot;PDF File&quot;.</extracomment>
        <translation>Fichier {extension}</translation>
    </message>
    <message id="fileProps_typeFolder">
        <source>Folder</source>
        <extracomment>Properties dialog: type of a folder.</extracomment>
        <translation>Dossier</translation>
    </message>
    <message id="fileProps_typeSymlink">
        <source>Symbolic Link</source>
        <extracomment>Properties dialog: type of a symbolic link.</extracomment>
        <translation>Lien symbolique</translation>
    </message>
    <message id="fileProps_typeUnknown">
        <source>Unknown</source>
        <extracomment>Properties dialog: unknown type.</extracomment>
        <translation>Inconnu</translation>
    </message>
    <message id="fileProps_write">
        <source>Write</source>
        <extracomment>Properties dialog: permission table column (Unix write right).</extracomment>
        <translation>Écriture</translation>
    </message>
    <message id="file_modifiedDaysAgo">
        <source>{count} days ago</source>
        <extracomment>File list: modification date 2 to 6 days ago; also the sync time in the settings. {count} is a number of days (2 or more).</extracomment>
        <translation>Il y a {count} jours</translation>
    </message>
    <message id="file_modifiedToday">
        <source>Today</source>
        <extracomment>File list: modified today.</extracomment>
        <translation>Aujourd’hui</translation>
    </message>
    <message id="file_modifiedYesterday">
        <source>Yesterday</source>
        <extracomment>File list: modified yesterday.</extracomment>
        <translation>Hier</translation>
    </message>
    <message id="folder_folderName">
        <source>Folder name</source>
        <extracomment>New-folder dialog: label of the name field.</extracomment>
        <translation>Nom du dossier</translation>
    </message>
    <message id="folder_folderNameHint">
        <source>Enter folder name</source>
        <extracomment>New-folder dialog: placeholder of the name field.</extracomment>
        <translation>Saisissez le nom du dossier</translation>
    </message>
    <message id="folder_nameInvalidChars">
        <source>Folder name cannot contain / or \</source>
        <extracomment>New-folder dialog: validation error. Keep the two characters / and \ (slash and backslash) at the end.</extracomment>
        <translation>Le nom du dossier ne peut pas contenir / ou \</translation>
    </message>
    <message id="folder_nameRequired">
        <source>Please enter a folder name</source>
        <extracomment>New-folder dialog: validation error for an empty name.</extracomment>
        <translation>Veuillez saisir un nom de dossier</translation>
    </message>
    <message id="folder_newFolder">
        <source>New Folder</source>
        <extracomment>New-folder dialog: title; also a menu entry.</extracomment>
        <translation>Nouveau dossier</translation>
    </message>
    <message id="nodejs_actions">
        <source>Actions</source>
        <extracomment>Node.js dashboard: tooltip of a process&apos;s action menu (compact windows).</extracomment>
        <translation>Actions</translation>
    </message>
    <message id="nodejs_autoScroll">
        <source>Auto-scroll</source>
        <extracomment>Node.js log viewer: switch that keeps the newest line in view.</extracomment>
        <translation>Défilement auto</translation>
    </message>
    <message id="nodejs_available">
        <source>Available</source>
        <extracomment>Node.js dashboard: capability badge when a tool is present but its version is unknown.</extracomment>
        <translation>Disponible</translation>
    </message>
    <message id="nodejs_copyAll">
        <source>Copy All</source>
        <extracomment>Node.js log viewer: button that copies all log lines.</extracomment>
        <translation>Tout copier</translation>
    </message>
    <message id="nodejs_failedToDetect">
        <source>Failed to detect capabilities</source>
        <extracomment>Node.js dashboard: error view when detection of Node.js, npm and PM2 failed.</extracomment>
        <translation>Impossible de détecter les capacités du serveur</translation>
    </message>
    <message id="nodejs_failedToLoad">
        <source>Failed to load processes: {error}</source>
        <extracomment>Node.js dashboard: error box. {error} is an error text, often in English.</extracomment>
        <translation>Impossible de charger les processus : {error}</translation>
    </message>
    <message id="nodejs_failedToLoadLogs">
        <source>Failed to load logs</source>
        <extracomment>Node.js log viewer: error title.</extracomment>
        <translation>Impossible de charger les journaux</translation>
    </message>
    <message id="nodejs_filter">
        <source>Filter:</source>
        <extracomment>Node.js log viewer: label before the log level chips.</extracomment>
        <translation>Filtre :</translation>
    </message>
    <message id="nodejs_logEntriesCount">
        <source>{count} log entries</source>
        <extracomment>Node.js log viewer footer. {count} is a number.</extracomment>
        <translation>{count} entrées de journal</translation>
    </message>
    <message id="nodejs_logFile">
        <source>Log File (optional)</source>
        <extracomment>Start-process dialog: label of the log file field.</extracomment>
        <translation>Fichier journal (facultatif)</translation>
    </message>
    <message id="nodejs_logFileHelper">
        <source>Output will be redirected here (default: nohup.out)</source>
        <extracomment>Start-process dialog: help text under the log file field. Keep &quot;nohup.out&quot;.</extracomment>
        <translation>La sortie sera redirigée ici (par défaut : nohup.out)</translation>
    </message>
    <message id="nodejs_logFileHint">
        <source>app.log</source>
        <extracomment>Start-process dialog: placeholder, an example file name.</extracomment>
        <translation>app.log</translation>
    </message>
    <message id="nodejs_logsCopied">
        <source>Logs copied to clipboard</source>
        <extracomment>Node.js log viewer: transient message.</extracomment>
        <translation>Journaux copiés dans le presse-papiers</translation>
    </message>
    <message id="nodejs_logsTitle">
        <source>Logs: {process}</source>
        <extracomment>Node.js log viewer: title. {process} is a process name.</extracomment>
        <translation>Journaux : {process}</translation>
    </message>
    <message id="nodejs_modeNodeScript">
        <source>Node script</source>
        <extracomment>Start-process dialog: start mode chip (run a .js file with node).</extracomment>
        <translation>Script Node</translation>
    </message>
    <message id="nodejs_modeNodeScriptDesc">
        <source>Run a specific .js file</source>
        <extracomment>Start-process dialog: description of the &quot;Node script&quot; mode.</extracomment>
        <translation>Exécuter un fichier .js précis</translation>
    </message>
    <message id="nodejs_modeNpmScript">
        <source>npm script</source>
        <extracomment>Start-process dialog: start mode chip (run &quot;npm run &lt;script&gt;&quot;). &quot;npm&quot; is a tool name.</extracomment>
        <translation>Script npm</translation>
    </message>
    <message id="nodejs_modeNpmScriptDesc">
        <source>Run a custom npm script</source>
        <extracomment>Start-process dialog: description of the &quot;npm script&quot; mode.</extracomment>
        <translation>Exécuter un script npm personnalisé</translation>
    </message>
    <message id="nodejs_modeNpmStart">
        <source>npm start</source>
        <extracomment>Start-process dialog: start mode chip; it is the literal command &quot;npm start&quot;, usually kept as is.</extracomment>
        <translation>npm start</translation>
    </message>
    <message id="nodejs_modeNpmStartDesc">
        <source>Run the default start script from package.json</source>
        <extracomment>Start-process dialog: description of the &quot;npm start&quot; mode. Keep &quot;package.json&quot;.</extracomment>
        <translation>Exécuter le script de démarrage par défaut de package.json</translation>
    </message>
    <message id="nodejs_noLogs">
        <source>No logs available</source>
        <extracomment>Node.js log viewer: empty state.</extracomment>
        <translation>Aucun journal disponible</translation>
    </message>
    <message id="nodejs_noLogsMatchFilter">
        <source>No logs match the filter</source>
        <extracomment>Node.js log viewer: empty state when the level filter hides every line.</extracomment>
        <translation>Aucun journal ne correspond au filtre</translation>
    </message>
    <message id="nodejs_noProcesses">
        <source>No Node.js processes running</source>
        <extracomment>Node.js dashboard: empty process list title.</extracomment>
        <translation>Aucun processus Node.js en cours d’exécution</translation>
    </message>
    <message id="nodejs_noProcessesHint">
        <source>Start a Node.js script to see it here</source>
        <extracomment>Node.js dashboard: empty process list text.</extracomment>
        <translation>Lancez un script Node.js pour le voir ici</translation>
    </message>
    <message id="nodejs_notAvailable">
        <source>Node.js Not Available</source>
        <extracomment>Node.js dashboard: title when Node.js is not installed on the server.</extracomment>
        <translation>Node.js non disponible</translation>
    </message>
    <message id="nodejs_notAvailableDesc">
        <source>Node.js is not installed on this server.
Install Node.js to manage your processes here.</source>
        <extracomment>Node.js dashboard: text under nodejs_notAvailable, two lines.</extracomment>
        <translation>Node.js n’est pas installé sur ce serveur.
Installez Node.js pour gérer vos processus ici.</translation>
    </message>
    <message id="nodejs_notInstalled">
        <source>Not installed</source>
        <extracomment>Node.js dashboard: capability badge of a missing tool.</extracomment>
        <translation>Non installé</translation>
    </message>
    <message id="nodejs_pid">
        <source>PID: {pid}</source>
        <extracomment>Node.js dashboard and log viewer: process id. {pid} is a number; &quot;PID&quot; is usually kept.</extracomment>
        <translation>PID : {pid}</translation>
    </message>
    <message id="nodejs_pm2Description">
        <source>Process manager with auto-restart and logs</source>
        <extracomment>Start-process dialog: description of the PM2 switch. PM2 is a product name.</extracomment>
        <translation>Gestionnaire de processus avec redémarrage automatique et journaux</translation>
    </message>
    <message id="nodejs_processName">
        <source>Process Name (optional)</source>
        <extracomment>Start-process dialog: label of the PM2 process name field.</extracomment>
        <translation>Nom du processus (facultatif)</translation>
    </message>
    <message id="nodejs_processNameHelper">
        <source>Friendly name for PM2 process list</source>
        <extracomment>Start-process dialog: help text under the process name field.</extracomment>
        <translation>Nom convivial dans la liste des processus PM2</translation>
    </message>
    <message id="nodejs_processNameHint">
        <source>my-app</source>
        <extracomment>Start-process dialog: placeholder, an example process name.</extracomment>
        <translation>mon-app</translation>
    </message>
    <message id="nodejs_refreshLogs">
        <source>Refresh logs</source>
        <extracomment>Node.js log viewer: tooltip of the refresh button.</extracomment>
        <translation>Actualiser les journaux</translation>
    </message>
    <message id="nodejs_restart">
        <source>Restart</source>
        <extracomment>Node.js dashboard: process action.</extracomment>
        <translation>Redémarrer</translation>
    </message>
    <message id="nodejs_restartFailed">
        <source>Failed to restart: {error}</source>
        <extracomment>Node.js dashboard: transient error. {error} is an error text, often in English.</extracomment>
        <translation>Échec du redémarrage : {error}</translation>
    </message>
    <message id="nodejs_restarting">
        <source>Restarting {process}...</source>
        <extracomment>Node.js dashboard: transient message. {process} is a process name.</extracomment>
        <translation>Redémarrage de {process}…</translation>
    </message>
    <message id="nodejs_restarts">
        <source>Restarts</source>
        <extracomment>Node.js dashboard: tooltip of the restart counter of a process.</extracomment>
        <translation>Redémarrages</translation>
    </message>
    <message id="nodejs_runningProcesses">
        <source>Running Processes</source>
        <extracomment>Node.js dashboard: section heading.</extracomment>
        <translation>Processus en cours d’exécution</translation>
    </message>
    <message id="nodejs_scriptName">
        <source>Script Name</source>
        <extracomment>Start-process dialog: label of the npm script name field.</extracomment>
        <translation>Nom du script</translation>
    </message>
    <message id="nodejs_scriptNameHelper">
        <source>npm script name from package.json</source>
        <extracomment>Start-process dialog: help text. Keep &quot;npm&quot; and &quot;package.json&quot;.</extracomment>
        <translation>Nom du script npm défini dans package.json</translation>
    </message>
    <message id="nodejs_scriptNameHint">
        <source>start, dev, build...</source>
        <extracomment>Start-process dialog: placeholder listing typical npm script names; the names themselves are code, keep them.</extracomment>
        <translation>start, dev, build…</translation>
    </message>
    <message id="nodejs_scriptNameRequired">
        <source>Script name is required</source>
        <extracomment>Start-process dialog: validation error.</extracomment>
        <translation>Le nom du script est obligatoire</translation>
    </message>
    <message id="nodejs_scriptPath">
        <source>Script Path</source>
        <extracomment>Start-process dialog: label of the script file field.</extracomment>
        <translation>Chemin du script</translation>
    </message>
    <message id="nodejs_scriptPathHelper">
        <source>Path to the Node.js script to run</source>
        <extracomment>Start-process dialog: help text.</extracomment>
        <translation>Chemin du script Node.js à exécuter</translation>
    </message>
    <message id="nodejs_scriptPathHint">
        <source>/path/to/script.js or server.js</source>
        <extracomment>Start-process dialog: placeholder; translate only the word &quot;or&quot;.</extracomment>
        <translation>/path/to/script.js ou server.js</translation>
    </message>
    <message id="nodejs_scriptPathRequired">
        <source>Script path is required</source>
        <extracomment>Start-process dialog: validation error.</extracomment>
        <translation>Le chemin du script est obligatoire</translation>
    </message>
    <message id="nodejs_serverCapabilities">
        <source>Server Capabilities</source>
        <extracomment>Node.js dashboard: section heading (installed Node.js, npm, PM2).</extracomment>
        <translation>Capacités du serveur</translation>
    </message>
    <message id="nodejs_startMode">
        <source>Start Mode</source>
        <extracomment>Start-process dialog: label of the mode selector.</extracomment>
        <translation>Mode de démarrage</translation>
    </message>
    <message id="nodejs_startProcess">
        <source>Start Node.js Process</source>
        <extracomment>Node.js dashboard: button and title of the start dialog; also its submit button.</extracomment>
        <translation>Lancer un processus Node.js</translation>
    </message>
    <message id="nodejs_startedSuccess">
        <source>Process started successfully</source>
        <extracomment>Node.js dashboard: transient message.</extracomment>
        <translation>Processus lancé</translation>
    </message>
    <message id="nodejs_starting">
        <source>Starting...</source>
        <extracomment>Start-process dialog: submit button while starting.</extracomment>
        <translation>Lancement…</translation>
    </message>
    <message id="nodejs_stop">
        <source>Stop</source>
        <extracomment>Node.js dashboard: process action; confirm button of the stop dialog.</extracomment>
        <translation>Arrêter</translation>
    </message>
    <message id="nodejs_stopFailed">
        <source>Failed to stop: {error}</source>
        <extracomment>Node.js dashboard: transient error. {error} is an error text, often in English.</extracomment>
        <translation>Échec de l’arrêt : {error}</translation>
    </message>
    <message id="nodejs_stopProcess_message">
        <source>Are you sure you want to stop &quot;{process}&quot;?</source>
        <extracomment>Stop-process dialog: message. {process} is a process name.</extracomment>
        <translation>Voulez-vous vraiment arrêter « {process} » ?</translation>
    </message>
    <message id="nodejs_stopProcess_title">
        <source>Stop Process</source>
        <extracomment>Stop-process dialog: title.</extracomment>
        <translation>Arrêter le processus</translation>
    </message>
    <message id="nodejs_stopped">
        <source>Stopped {process}</source>
        <extracomment>Node.js dashboard: transient message after stopping. {process} is a process name.</extracomment>
        <translation>{process} arrêté</translation>
    </message>
    <message id="nodejs_title">
        <source>Node.js Management</source>
        <extracomment>Node.js dashboard: screen title.</extracomment>
        <translation>Gestion de Node.js</translation>
    </message>
    <message id="nodejs_uptime">
        <source>Uptime</source>
        <extracomment>Node.js dashboard: tooltip of a process&apos;s running time.</extracomment>
        <translation>Temps de fonctionnement</translation>
    </message>
    <message id="nodejs_usePm2">
        <source>Use PM2</source>
        <extracomment>Start-process dialog: switch. PM2 is a product name.</extracomment>
        <translation>Utiliser PM2</translation>
    </message>
    <message id="nodejs_viewLogs">
        <source>View Logs</source>
        <extracomment>Node.js dashboard: process action that opens the log viewer.</extracomment>
        <translation>Voir les journaux</translation>
    </message>
    <message id="nodejs_workingDirHelper">
        <source>Directory containing package.json</source>
        <extracomment>Start-process dialog: help text when a working directory is required.</extracomment>
        <translation>Répertoire contenant package.json</translation>
    </message>
    <message id="nodejs_workingDirHint">
        <source>/path/to/your/project</source>
        <extracomment>Start-process dialog: placeholder, an example path; translate the words if you like, keep the slashes.</extracomment>
        <translation>/chemin/vers/votre/projet</translation>
    </message>
    <message id="nodejs_workingDirOptional">
        <source>Optional: working directory</source>
        <extracomment>Start-process dialog: help text when the working directory is optional.</extracomment>
        <translation>Facultatif : répertoire de travail</translation>
    </message>
    <message id="nodejs_workingDirRequired">
        <source>Working directory is required</source>
        <extracomment>Start-process dialog: validation error.</extracomment>
        <translation>Le répertoire de travail est obligatoire</translation>
    </message>
    <message id="nodejs_workingDirectory">
        <source>Working Directory</source>
        <extracomment>Start-process dialog: label of the working directory field.</extracomment>
        <translation>Répertoire de travail</translation>
    </message>
    <message id="preview_contentCopied">
        <source>Content copied to clipboard</source>
        <extracomment>Text preview: transient message after &quot;Copy&quot;.</extracomment>
        <translation>Contenu copié dans le presse-papiers</translation>
    </message>
    <message id="preview_editFile">
        <source>Edit file</source>
        <extracomment>Text preview: button that opens the file in the code editor.</extracomment>
        <translation>Modifier le fichier</translation>
    </message>
    <message id="preview_failedToLoad">
        <source>Failed to load file</source>
        <extracomment>Preview: error title.</extracomment>
        <translation>Impossible de charger le fichier</translation>
    </message>
    <message id="preview_fileNotFound">
        <source>File not found</source>
        <extracomment>Preview: the file to show no longer exists.</extracomment>
        <translation>Fichier introuvable</translation>
    </message>
    <message id="preview_loadingFile">
        <source>Loading file...</source>
        <extracomment>Preview: text next to a spinner.</extracomment>
        <translation>Chargement du fichier…</translation>
    </message>
    <message id="preview_pinchHint">
        <source>Pinch to zoom • Drag to pan</source>
        <extracomment>Image preview (touch): hint in the footer.</extracomment>
        <translation>Pincez pour zoomer • Faites glisser pour vous déplacer</translation>
    </message>
    <message id="preview_resetZoom">
        <source>Reset zoom (0)</source>
        <extracomment>Image preview: tooltip; &quot;0&quot; is the keyboard key.</extracomment>
        <translation>Réinitialiser le zoom (0)</translation>
    </message>
    <message id="preview_zoomHint">
        <source>Scroll to zoom • Drag to pan</source>
        <extracomment>Image preview (mouse): hint in the footer.</extracomment>
        <translation>Faites défiler pour zoomer • Faites glisser pour vous déplacer</translation>
    </message>
    <message id="preview_zoomIn">
        <source>Zoom in (+)</source>
        <extracomment>Image preview: tooltip; &quot;+&quot; is the keyboard key.</extracomment>
        <translation>Zoom avant (+)</translation>
    </message>
    <message id="preview_zoomOut">
        <source>Zoom out (-)</source>
        <extracomment>Image preview: tooltip; &quot;-&quot; is the keyboard key.</extracomment>
        <translation>Zoom arrière (-)</translation>
    </message>
    <message id="protocol_auto">
        <source>Auto</source>
        <extracomment>Server editor: protocol choice that detects the protocol automatically.</extracomment>
        <translation>Auto</translation>
    </message>
    <message id="protocol_auto_desc">
        <source>Auto-detect</source>
        <extracomment>Server editor: description under the &quot;Auto&quot; protocol choice.</extracomment>
        <translation>Détection automatique</translation>
    </message>
    <message id="protocol_ftp">
        <source>FTP</source>
        <extracomment>Server editor: protocol name, normally kept.</extracomment>
        <translation>FTP</translation>
    </message>
    <message id="protocol_ftp_desc">
        <source>Unencrypted</source>
        <extracomment>Server editor: description under the FTP protocol choice.</extracomment>
        <translation>Non chiffré</translation>
    </message>
    <message id="protocol_ftps">
        <source>FTPS</source>
        <extracomment>Server editor: protocol name, normally kept.</extracomment>
        <translation>FTPS</translation>
    </message>
    <message id="protocol_ftps_desc">
        <source>Encrypted via TLS</source>
        <extracomment>Server editor: description under the FTPS protocol choice (FTP secured with TLS). &quot;TLS&quot; is kept.</extracomment>
        <translation>Chiffré via TLS</translation>
    </message>
    <message id="protocol_sftp">
        <source>SFTP</source>
        <extracomment>Server editor: protocol name, normally kept.</extracomment>
        <translation>SFTP</translation>
    </message>
    <message id="protocol_sftp_desc">
        <source>Encrypted via SSH</source>
        <extracomment>Server editor: description under the SFTP protocol choice (file transfer over SSH). &quot;SSH&quot; is kept.</extracomment>
        <translation>Chiffré via SSH</translation>
    </message>
    <message id="router_cannotCreateLocalFolder">
        <source>Cannot create the folder {path}</source>
        <extracomment>File browser: why a folder download failed (follows 'Error downloading folder: '). {path} is a local folder path.</extracomment>
        <translation>Impossible de créer le dossier {path}</translation>
    </message>
    <message id="router_cannotPreviewType">
        <source>This file type cannot be previewed</source>
        <extracomment>File browser: transient message.</extracomment>
        <translation>Impossible d’afficher l’aperçu de ce type de fichier</translation>
    </message>
    <message id="router_connectingToServer">
        <source>Connecting to server...</source>
        <extracomment>File browser: full-page text next to a spinner.</extracomment>
        <translation>Connexion au serveur…</translation>
    </message>
    <message id="router_deletePartial">
        <source>Could not delete all of &quot;{name}&quot;: {error}. Entries still there: {count}</source>
        <extracomment>File browser: transient message when deleting a folder stopped part-way. {name} is a folder name, {error} an error text (often in English), {count} a whole number.</extracomment>
        <translation>Impossible de supprimer entièrement « {name} » : {error}. Éléments restants : {count}</translation>
    </message>
    <message id="router_deleted">
        <source>Deleted &quot;{name}&quot;</source>
        <extracomment>File browser: transient message after deleting. {name} is a file or folder name.</extracomment>
        <translation>« {name} » supprimé</translation>
    </message>
    <message id="router_disconnected">
        <source>Disconnected from server</source>
        <extracomment>File browser: transient message.</extracomment>
        <translation>Déconnecté du serveur</translation>
    </message>
    <message id="router_downloadStarted">
        <source>Download started: {name}</source>
        <extracomment>File browser: transient message. {name} is a file name.</extracomment>
        <translation>Téléchargement démarré : {name}</translation>
    </message>
    <message id="router_error">
        <source>Error: {message}</source>
        <extracomment>Generic error text. {message} is an error text, often in English.</extracomment>
        <translation>Erreur : {message}</translation>
    </message>
    <message id="router_errorCreatingFolder">
        <source>Error creating folder: {error}</source>
        <extracomment>File browser: transient error. {error} is an error text.</extracomment>
        <translation>Erreur lors de la création du dossier : {error}</translation>
    </message>
    <message id="router_errorDeleting">
        <source>Error deleting: {error}</source>
        <extracomment>File browser: transient error. {error} is an error text.</extracomment>
        <translation>Erreur lors de la suppression : {error}</translation>
    </message>
    <message id="router_errorDownloadingFolder">
        <source>Error downloading folder: {error}</source>
        <extracomment>File browser: transient message. {error} is an error text, often in English.</extracomment>
        <translation>Erreur lors du téléchargement du dossier : {error}</translation>
    </message>
    <message id="router_errorExtracting">
        <source>Error extracting: {error}</source>
        <extracomment>File browser: transient error about unpacking an archive. {error} is an error text.</extracomment>
        <translation>Erreur lors de l’extraction : {error}</translation>
    </message>
    <message id="router_errorOpeningFile">
        <source>Error opening file: {error}</source>
        <extracomment>File browser: transient error. {error} is an error text.</extracomment>
        <translation>Erreur lors de l’ouverture du fichier : {error}</translation>
    </message>
    <message id="router_errorPreviewingFile">
        <source>Error previewing file: {error}</source>
        <extracomment>File browser: transient error. {error} is an error text.</extracomment>
        <translation>Erreur lors de l’aperçu du fichier : {error}</translation>
    </message>
    <message id="router_errorRenaming">
        <source>Error renaming: {error}</source>
        <extracomment>File browser: transient error. {error} is an error text.</extracomment>
        <translation>Erreur lors du renommage : {error}</translation>
    </message>
    <message id="router_errorUploadingFolder">
        <source>Error uploading folder: {error}</source>
        <extracomment>File browser: transient message. {error} is an error text, often in English.</extracomment>
        <translation>Erreur lors de l’envoi du dossier : {error}</translation>
    </message>
    <message id="router_extractFailed">
        <source>Extraction failed: {error}</source>
        <extracomment>File browser: transient error about unpacking an archive. {error} is an error text.</extracomment>
        <translation>Échec de l’extraction : {error}</translation>
    </message>
    <message id="router_extractNotSupported">
        <source>Extraction is only supported for SFTP connections</source>
        <extracomment>File browser: error text when unpacking is attempted over FTP.</extracomment>
        <translation>L’extraction n’est possible qu’avec une connexion SFTP</translation>
    </message>
    <message id="router_extractSuccess">
        <source>Archive &quot;{name}&quot; extracted successfully</source>
        <extracomment>File browser: transient message. {name} is an archive file name.</extracomment>
        <translation>Archive « {name} » extraite</translation>
    </message>
    <message id="router_extractToolNotInstalled">
        <source>Required extraction tool not installed on server</source>
        <extracomment>File browser: error text when the server lacks unzip/tar.</extracomment>
        <translation>L’outil d’extraction requis n’est pas installé sur le serveur</translation>
    </message>
    <message id="router_failedToConnect">
        <source>Failed to connect to server</source>
        <extracomment>File browser: connection error text.</extracomment>
        <translation>Impossible de se connecter au serveur</translation>
    </message>
    <message id="router_failedToCreateFolder">
        <source>Failed to create folder</source>
        <extracomment>File browser: transient error.</extracomment>
        <translation>Impossible de créer le dossier</translation>
    </message>
    <message id="router_failedToDelete">
        <source>Failed to delete</source>
        <extracomment>File browser: transient error.</extracomment>
        <translation>Impossible de supprimer</translation>
    </message>
    <message id="router_failedToLoadDirectory">
        <source>Failed to load directory: {error}</source>
        <extracomment>File browser: error text. {error} is an error text.</extracomment>
        <translation>Impossible de charger le dossier : {error}</translation>
    </message>
    <message id="router_failedToRename">
        <source>Failed to rename</source>
        <extracomment>File browser: transient error.</extracomment>
        <translation>Impossible de renommer</translation>
    </message>
    <message id="router_fileTooLargeToPreview">
        <source>File is too large to preview (max {megabytes} MB)</source>
        <extracomment>File browser: transient message. {megabytes} is a whole number; &quot;MB&quot; is the unit.</extracomment>
        <translation>Fichier trop volumineux pour l’aperçu (max. {megabytes} Mo)</translation>
    </message>
    <message id="router_folderDownloadStarted">
        <source>Download started: {name} (files: {count})</source>
        <extracomment>File browser: transient message after queueing a folder download. {name} is a folder name, {count} the whole number of files queued.</extracomment>
        <translation>Téléchargement démarré : {name} (fichiers : {count})</translation>
    </message>
    <message id="router_folderDownloadPartial">
        <source>Download started: {name} (files: {count}); {left} entries left out: their names cannot be saved on this computer</source>
        <extracomment>File browser: transient message after queueing a folder download when some remote names could not be saved locally (they would leave the chosen folder or are not valid here). {name} is a folder name, {count} the number of files queued, {left} the number of entries left out.</extracomment>
        <translation>Téléchargement démarré : {name} (fichiers : {count}) ; {left} éléments ignorés : leurs noms ne peuvent pas être enregistrés sur cet ordinateur</translation>
    </message>
    <message id="router_folderUploadStarted">
        <source>Upload started: {name} (files: {count})</source>
        <extracomment>File browser: transient message after queueing a folder upload. {name} is a folder name, {count} the whole number of files queued.</extracomment>
        <translation>Envoi démarré : {name} (fichiers : {count})</translation>
    </message>
    <message id="router_foldersTooDeep">
        <source>Folders nested too deeply: {path}</source>
        <extracomment>File browser: why a folder operation stopped. {path} is a remote folder path.</extracomment>
        <translation>Dossiers imbriqués trop profondément : {path}</translation>
    </message>
    <message id="router_loading">
        <source>Loading {name}...</source>
        <extracomment>File browser: transient message with a spinner. {name} is a file name.</extracomment>
        <translation>Chargement de {name}…</translation>
    </message>
    <message id="router_renamedTo">
        <source>Renamed to &quot;{name}&quot;</source>
        <extracomment>File browser: transient message. {name} is the new name.</extracomment>
        <translation>Renommé en « {name} »</translation>
    </message>
    <message id="router_selectDownloadLocation">
        <source>Select download location</source>
        <extracomment>Title of the system folder picker for downloads.</extracomment>
        <translation>Choisir l’emplacement de téléchargement</translation>
    </message>
    <message id="router_serverNotFound">
        <source>Server not found. It may have been deleted.</source>
        <extracomment>File browser and server editor: error text.</extracomment>
        <translation>Serveur introuvable. Il a peut-être été supprimé.</translation>
    </message>
    <message id="servers_empty_message">
        <source>Add your first server to get started with file transfers.</source>
        <extracomment>Server list: empty state text.</extracomment>
        <translation>Ajoutez votre premier serveur pour commencer à transférer des fichiers.</translation>
    </message>
    <message id="servers_empty_title">
        <source>No servers yet</source>
        <extracomment>Server list: empty state title.</extracomment>
        <translation>Aucun serveur pour l’instant</translation>
    </message>
    <message id="servers_lastConnected">
        <source>Last connected: {when}</source>
        <extracomment>Server list: line under a server. {when} is a short relative time such as &quot;5m ago&quot; (time_minuteAgo) or a date.</extracomment>
        <translation>Dernière connexion : {when}</translation>
    </message>
    <message id="servers_state_connected">
        <source>Connected</source>
        <extracomment>Server list: a server&apos;s connection state, read by screen readers.</extracomment>
        <translation>Connecté</translation>
    </message>
    <message id="servers_state_connecting">
        <source>Connecting</source>
        <extracomment>Server list: a server&apos;s connection state, read by screen readers.</extracomment>
        <translation>Connexion en cours</translation>
    </message>
    <message id="servers_state_disconnected">
        <source>Not connected</source>
        <extracomment>Server list: a server&apos;s connection state, read by screen readers.</extracomment>
        <translation>Non connecté</translation>
    </message>
    <message id="servers_state_error">
        <source>Connection error</source>
        <extracomment>Server list: a server&apos;s connection state, read by screen readers.</extracomment>
        <translation>Erreur de connexion</translation>
    </message>
    <message id="servers_title">
        <source>Servers</source>
        <extracomment>Server list: screen title.</extracomment>
        <translation>Serveurs</translation>
    </message>
    <message id="settings_account">
        <source>Account</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Compte</translation>
    </message>
    <message id="settings_accountManagement">
        <source>Account Management</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Gestion du compte</translation>
    </message>
    <message id="settings_accountManagement_deleteAccountLabel">
        <source>Account: {email}</source>
        <extracomment>Delete-account dialog: the account&apos;s e-mail address. {email} is an e-mail address.</extracomment>
        <translation>Compte : {email}</translation>
    </message>
    <message id="settings_accountManagement_deleteConfirm">
        <source>Are you sure you want to delete your account?</source>
        <extracomment>Delete-account dialog: bold question.</extracomment>
        <translation>Voulez-vous vraiment supprimer votre compte ?</translation>
    </message>
    <message id="settings_accountManagement_deleteDesc">
        <source>Permanently delete your account and all data</source>
        <extracomment>Settings: description of the delete-account row.</extracomment>
        <translation>Supprimer définitivement votre compte et toutes vos données</translation>
    </message>
    <message id="settings_accountManagement_deleteFailed">
        <source>Failed to delete account. Please try again or contact support.</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Impossible de supprimer le compte. Veuillez réessayer ou contacter l’assistance.</translation>
    </message>
    <message id="settings_accountManagement_deleteItem1">
        <source>Your server configurations</source>
        <extracomment>Delete-account dialog: first bullet of what is deleted.</extracomment>
        <translation>Vos configurations de serveurs</translation>
    </message>
    <message id="settings_accountManagement_deleteItem2">
        <source>Your sync data</source>
        <extracomment>Delete-account dialog: second bullet of what is deleted.</extracomment>
        <translation>Vos données de synchronisation</translation>
    </message>
    <message id="settings_accountManagement_deleteSuccess">
        <source>Account deleted successfully</source>
        <extracomment>Settings: transient message.</extracomment>
        <translation>Compte supprimé</translation>
    </message>
    <message id="settings_accountManagement_deleteTitle">
        <source>Delete Account</source>
        <extracomment>Delete-account dialog title and the title of the settings row.</extracomment>
        <translation>Supprimer le compte</translation>
    </message>
    <message id="settings_accountManagement_deleteWarning">
        <source>This action cannot be undone. All your data will be permanently deleted, including:</source>
        <extracomment>Delete-account dialog: text before the bullet list; ends with a colon.</extracomment>
        <translation>Cette action est irréversible. Toutes vos données seront définitivement supprimées, notamment :</translation>
    </message>
    <message id="settings_account_logout">
        <source>Logout</source>
        <extracomment>Settings: sign-out button; also the confirm button of the sign-out dialog.</extracomment>
        <translation>Se déconnecter</translation>
    </message>
    <message id="settings_account_signInDesc">
        <source>Keep your servers on all your devices, end-to-end encrypted</source>
        <extracomment>Settings: account section, the line below "Sign in to sync your servers" when signed out.</extracomment>
        <translation>Vos serveurs sur tous vos appareils, chiffrés de bout en bout</translation>
    </message>
    <message id="settings_account_signInToSync">
        <source>Sign in to sync your servers</source>
        <extracomment>Settings: account section title when signed out.</extracomment>
        <translation>Connectez-vous pour synchroniser vos serveurs</translation>
    </message>
    <message id="settings_account_user">
        <source>User</source>
        <extracomment>Settings: account section, shown instead of the e-mail when it is unknown.</extracomment>
        <translation>Utilisateur</translation>
    </message>
    <message id="settings_advanced">
        <source>Advanced</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Avancé</translation>
    </message>
    <message id="settings_advanced_debugMode">
        <source>Debug mode</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Mode débogage</translation>
    </message>
    <message id="settings_advanced_debugModeDesc">
        <source>Enable verbose logging for troubleshooting</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Activer la journalisation détaillée pour le dépannage</translation>
    </message>
    <message id="settings_advanced_logLevel">
        <source>Log level</source>
        <extracomment>Settings: drop-down title (values DEBUG, INFO, WARNING, ERROR are not translated).</extracomment>
        <translation>Niveau de journalisation</translation>
    </message>
    <message id="settings_advanced_logLevelDesc">
        <source>Minimum log level to record</source>
        <extracomment>Settings: drop-down description.</extracomment>
        <translation>Niveau minimal des messages enregistrés</translation>
    </message>
    <message id="settings_appearance">
        <source>Appearance</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Apparence</translation>
    </message>
    <message id="settings_appearance_language">
        <source>Language</source>
        <extracomment>Settings: language drop-down title.</extracomment>
        <translation>Langue</translation>
    </message>
    <message id="settings_appearance_languageDesc">
        <source>Choose your preferred language</source>
        <extracomment>Settings: language drop-down description.</extracomment>
        <translation>Choisissez votre langue préférée</translation>
    </message>
    <message id="settings_appearance_theme">
        <source>Theme</source>
        <extracomment>Settings: theme selector title.</extracomment>
        <translation>Thème</translation>
    </message>
    <message id="settings_appearance_themeDesc">
        <source>Choose your preferred color scheme</source>
        <extracomment>Settings: theme selector description.</extracomment>
        <translation>Choisissez votre jeu de couleurs préféré</translation>
    </message>
    <message id="settings_checkingForUpdates">
        <source>Checking for updates...</source>
        <extracomment>Settings: transient message.</extracomment>
        <translation>Recherche de mises à jour…</translation>
    </message>
    <message id="settings_downloads">
        <source>Downloads</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Téléchargements</translation>
    </message>
    <message id="settings_downloads_askLocation">
        <source>Ask download location</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Demander l’emplacement de téléchargement</translation>
    </message>
    <message id="settings_downloads_askLocationDesc">
        <source>Prompt for location on each download</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Demander l’emplacement à chaque téléchargement</translation>
    </message>
    <message id="settings_downloads_defaultFolder">
        <source>Default download folder</source>
        <extracomment>Settings: row title.</extracomment>
        <translation>Dossier de téléchargement par défaut</translation>
    </message>
    <message id="settings_downloads_defaultFolderDesc">
        <source>Where downloads are saved by default</source>
        <extracomment>Settings: row description.</extracomment>
        <translation>Emplacement où les téléchargements sont enregistrés par défaut</translation>
    </message>
    <message id="settings_downloads_pickFolderTitle">
        <source>Select default download folder</source>
        <extracomment>Settings: title of the system folder picker.</extracomment>
        <translation>Choisir le dossier de téléchargement par défaut</translation>
    </message>
    <message id="settings_fileBrowser">
        <source>File Browser</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Navigateur de fichiers</translation>
    </message>
    <message id="settings_fileBrowser_confirmDelete">
        <source>Confirm before delete</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Confirmer avant de supprimer</translation>
    </message>
    <message id="settings_fileBrowser_confirmDeleteDesc">
        <source>Show confirmation dialog when deleting files</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Demander une confirmation avant de supprimer des fichiers</translation>
    </message>
    <message id="settings_fileBrowser_confirmOverwrite">
        <source>Confirm before overwrite</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Confirmer avant d’écraser</translation>
    </message>
    <message id="settings_fileBrowser_confirmOverwriteDesc">
        <source>Show confirmation when overwriting files</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Demander une confirmation avant d’écraser des fichiers</translation>
    </message>
    <message id="settings_fileBrowser_showHidden">
        <source>Show hidden files</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Afficher les fichiers cachés</translation>
    </message>
    <message id="settings_fileBrowser_showHiddenDesc">
        <source>Display files starting with a dot</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Afficher les fichiers dont le nom commence par un point</translation>
    </message>
    <message id="settings_latestVersion">
        <source>You are running the latest version!</source>
        <extracomment>Settings: transient message after a manual update check.</extracomment>
        <translation>Vous utilisez la dernière version !</translation>
    </message>
    <message id="settings_legal">
        <source>Legal</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Mentions légales</translation>
    </message>
    <message id="settings_legal_privacy">
        <source>Privacy Policy</source>
        <extracomment>Settings: row title and tooltip of its open button.</extracomment>
        <translation>Politique de confidentialité</translation>
    </message>
    <message id="settings_legal_privacyDesc">
        <source>View privacy policy</source>
        <extracomment>Settings: row description.</extracomment>
        <translation>Consulter la politique de confidentialité</translation>
    </message>
    <message id="settings_legal_terms">
        <source>Terms of Service</source>
        <extracomment>Settings: row title and tooltip of its open button.</extracomment>
        <translation>Conditions d’utilisation</translation>
    </message>
    <message id="settings_legal_termsDesc">
        <source>View terms of service</source>
        <extracomment>Settings: row description.</extracomment>
        <translation>Consulter les conditions d’utilisation</translation>
    </message>
    <message id="settings_loggedOutSuccess">
        <source>Logged out successfully</source>
        <extracomment>Transient message after signing out.</extracomment>
        <translation>Vous êtes déconnecté</translation>
    </message>
    <message id="settings_manage">
        <source>Manage</source>
        <extracomment>Settings: button that opens the trusted servers screen.</extracomment>
        <translation>Gérer</translation>
    </message>
    <message id="settings_notifications">
        <source>Notifications</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Notifications</translation>
    </message>
    <message id="settings_notifications_desktop">
        <source>Desktop notifications</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Notifications de bureau</translation>
    </message>
    <message id="settings_notifications_desktopDesc">
        <source>Show notifications for completed transfers</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Afficher une notification à la fin des transferts</translation>
    </message>
    <message id="settings_privacy">
        <source>Privacy</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Confidentialité</translation>
    </message>
    <message id="settings_privacy_clearHistory">
        <source>Clear history after</source>
        <extracomment>Settings: number selector title (a number of days follows).</extracomment>
        <translation>Effacer l’historique après</translation>
    </message>
    <message id="settings_privacy_clearHistoryDesc">
        <source>Days before history is cleared (0 = never)</source>
        <extracomment>Settings: number selector description. Keep &quot;0&quot;.</extracomment>
        <translation>Nombre de jours avant l’effacement de l’historique (0 = jamais)</translation>
    </message>
    <message id="settings_recoveryKey">
        <source>Recovery Key</source>
        <extracomment>Settings: button that creates a new recovery key.</extracomment>
        <translation>Clé de récupération</translation>
    </message>
    <message id="settings_sync">
        <source>Sync</source>
        <extracomment>Settings: section heading and the &quot;Sync&quot; button.</extracomment>
        <translation>Synchronisation</translation>
    </message>
    <message id="settings_sync_autoOnStartup">
        <source>Auto-sync on startup</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Synchronisation au démarrage</translation>
    </message>
    <message id="settings_sync_autoOnStartupDesc">
        <source>Sync servers when application starts</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Synchroniser les serveurs au lancement de l’application</translation>
    </message>
    <message id="settings_sync_daysAgo">
        <source>{count} days ago</source>
        <extracomment>Settings: time of the last sync. {count} is a number of days (1 or more).</extracomment>
        <translation>il y a {count} j</translation>
    </message>
    <message id="settings_sync_errorInProgress">
        <source>A sync is already running</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Une synchronisation est déjà en cours</translation>
    </message>
    <message id="settings_sync_errorNotLoggedIn">
        <source>Sign in first to sync your servers</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Connectez-vous d’abord pour synchroniser vos serveurs</translation>
    </message>
    <message id="settings_sync_errorOffline">
        <source>No internet connection</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Pas de connexion Internet</translation>
    </message>
    <message id="settings_sync_errorVaultLocked">
        <source>Your vault is locked. Unlock it to sync.</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Votre coffre-fort est verrouillé. Déverrouillez-le pour synchroniser.</translation>
    </message>
    <message id="settings_sync_failed">
        <source>Sync failed</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Échec de la synchronisation</translation>
    </message>
    <message id="settings_sync_hoursAgo">
        <source>{count} hours ago</source>
        <extracomment>Settings: time of the last sync. {count} is a number of hours (1 to 23).</extracomment>
        <translation>il y a {count} h</translation>
    </message>
    <message id="settings_sync_interval">
        <source>Sync interval</source>
        <extracomment>Settings: number selector title (minutes).</extracomment>
        <translation>Intervalle de synchronisation</translation>
    </message>
    <message id="settings_sync_intervalDesc">
        <source>Minutes between automatic syncs</source>
        <extracomment>Settings: number selector description.</extracomment>
        <translation>Minutes entre deux synchronisations automatiques</translation>
    </message>
    <message id="settings_sync_justNow">
        <source>Just now</source>
        <extracomment>Settings: time of the last sync, less than a minute ago.</extracomment>
        <translation>À l’instant</translation>
    </message>
    <message id="settings_sync_lastSync">
        <source>Last sync: {when}</source>
        <extracomment>Settings: line under &quot;Sync Now&quot;. {when} is a relative time such as &quot;5 min ago&quot; or &quot;Never&quot;.</extracomment>
        <translation>Dernière synchronisation : {when}</translation>
    </message>
    <message id="settings_sync_minutesAgo">
        <source>{count} min ago</source>
        <extracomment>Settings: time of the last sync. {count} is a number of minutes (1 to 59).</extracomment>
        <translation>il y a {count} min</translation>
    </message>
    <message id="settings_sync_never">
        <source>Never</source>
        <extracomment>Settings: time of the last sync when there was none.</extracomment>
        <translation>Jamais</translation>
    </message>
    <message id="settings_sync_pending">
        <source>{count} pending</source>
        <extracomment>Settings: small badge with the number of changes waiting to be synced.</extracomment>
        <translation>{count} en attente</translation>
    </message>
    <message id="settings_sync_syncNow">
        <source>Sync Now</source>
        <extracomment>Settings: title of the sync row.</extracomment>
        <translation>Synchroniser maintenant</translation>
    </message>
    <message id="settings_theme_dark">
        <source>Dark</source>
        <extracomment>Settings: theme choice.</extracomment>
        <translation>Sombre</translation>
    </message>
    <message id="settings_theme_light">
        <source>Light</source>
        <extracomment>Settings: theme choice.</extracomment>
        <translation>Clair</translation>
    </message>
    <message id="settings_theme_system">
        <source>System</source>
        <extracomment>Settings: theme choice and language choice &quot;follow the operating system&quot;.</extracomment>
        <translation>Système</translation>
    </message>
    <message id="settings_transfers">
        <source>Transfers</source>
        <extracomment>Settings: section heading for the transfer settings.</extracomment>
        <translation>Transferts</translation>
    </message>
    <message id="settings_transfers_autoRetry">
        <source>Auto-retry failed transfers</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Relancer les transferts échoués</translation>
    </message>
    <message id="settings_transfers_autoRetryDesc">
        <source>Automatically retry failed transfers</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Relancer automatiquement les transferts qui ont échoué</translation>
    </message>
    <message id="settings_transfers_maxConcurrent">
        <source>Max concurrent transfers</source>
        <extracomment>Settings: number selector title.</extracomment>
        <translation>Transferts simultanés (max.)</translation>
    </message>
    <message id="settings_transfers_maxConcurrentDesc">
        <source>Number of simultaneous file transfers</source>
        <extracomment>Settings: number selector description.</extracomment>
        <translation>Nombre de transferts de fichiers simultanés</translation>
    </message>
    <message id="settings_transfers_maxRetries">
        <source>Max retry attempts</source>
        <extracomment>Settings: number selector title.</extracomment>
        <translation>Nombre maximal de tentatives</translation>
    </message>
    <message id="settings_transfers_maxRetriesDesc">
        <source>Number of times to retry failed transfers</source>
        <extracomment>Settings: number selector description.</extracomment>
        <translation>Nombre de nouvelles tentatives pour un transfert échoué</translation>
    </message>
    <message id="settings_updateCheckFailed">
        <source>Could not check for updates</source>
        <extracomment>Settings: transient error.</extracomment>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
    <message id="settings_updates">
        <source>Updates</source>
        <extracomment>Settings: section heading.</extracomment>
        <translation>Mises à jour</translation>
    </message>
    <message id="settings_updates_channel">
        <source>Update channel</source>
        <extracomment>Settings: drop-down title.</extracomment>
        <translation>Canal de mise à jour</translation>
    </message>
    <message id="settings_updates_channelDesc">
        <source>Which updates to receive</source>
        <extracomment>Settings: drop-down description.</extracomment>
        <translation>Les mises à jour que vous souhaitez recevoir</translation>
    </message>
    <message id="settings_updates_channel_beta">
        <source>Beta</source>
        <extracomment>Settings: update channel choice.</extracomment>
        <translation>Bêta</translation>
    </message>
    <message id="settings_updates_channel_dev">
        <source>Developer</source>
        <extracomment>Settings: update channel choice (development builds).</extracomment>
        <translation>Développeur</translation>
    </message>
    <message id="settings_updates_channel_stable">
        <source>Stable</source>
        <extracomment>Settings: update channel choice.</extracomment>
        <translation>Stable</translation>
    </message>
    <message id="settings_updates_checkAuto">
        <source>Check for updates</source>
        <extracomment>Settings: switch title; also the title of the manual check row.</extracomment>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message id="settings_updates_checkAutoDesc">
        <source>Automatically check for new versions</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Rechercher automatiquement les nouvelles versions</translation>
    </message>
    <message id="settings_updates_checkNow">
        <source>Check Now</source>
        <extracomment>Settings: button that checks for updates.</extracomment>
        <translation>Rechercher</translation>
    </message>
    <message id="settings_updates_currentVersion">
        <source>Current version: 0.1.0</source>
        <extracomment>Settings: fixed text of the update row. Keep &quot;0.1.0&quot; exactly.</extracomment>
        <translation>Version actuelle : 0.1.0</translation>
    </message>
    <message id="settings_window">
        <source>Window</source>
        <extracomment>Settings: section heading (the application window).</extracomment>
        <translation>Fenêtre</translation>
    </message>
    <message id="settings_window_rememberPosition">
        <source>Remember window position</source>
        <extracomment>Settings: switch title.</extracomment>
        <translation>Mémoriser la position de la fenêtre</translation>
    </message>
    <message id="settings_window_rememberPositionDesc">
        <source>Restore window position on startup</source>
        <extracomment>Settings: switch description.</extracomment>
        <translation>Restaurer la position de la fenêtre au démarrage</translation>
    </message>
    <message id="sidebar_disconnect">
        <source>Disconnect</source>
        <extracomment>Sidebar and menus: close the connection to a server.</extracomment>
        <translation>Déconnecter</translation>
    </message>
    <message id="splash_loading">
        <source>Loading…</source>
        <extracomment>Splash screen at start-up.</extracomment>
        <translation>Chargement…</translation>
    </message>
    <message id="ssh_clearScreen">
        <source>Clear screen</source>
        <extracomment>SSH console: menu entry and tooltip that clears the output.</extracomment>
        <translation>Effacer l’écran</translation>
    </message>
    <message id="ssh_command">
        <source>Command</source>
        <extracomment>Save-command dialog: caption of the read-only command.</extracomment>
        <translation>Commande</translation>
    </message>
    <message id="ssh_commandLabel">
        <source>Label</source>
        <extracomment>Save-command dialog: caption of the name field.</extracomment>
        <translation>Libellé</translation>
    </message>
    <message id="ssh_commandLabelHint">
        <source>Name for this command</source>
        <extracomment>Save-command dialog: placeholder of the name field.</extracomment>
        <translation>Nom de cette commande</translation>
    </message>
    <message id="ssh_consoleBanner">
        <source>--- SSH Console: {user}@{host}:{port} ---</source>
        <extracomment>SSH console: first output line. {user}, {host}, {port}: login name, host name and port number. Keep the dashes and &quot;@&quot; and &quot;:&quot; between the values.</extracomment>
        <translation>--- Console SSH : {user}@{host}:{port} ---</translation>
    </message>
    <message id="ssh_consoleHeader">
        <source>SSH Console — {server}</source>
        <extracomment>SSH console: window title. {server} is the server&apos;s display name.</extracomment>
        <translation>Console SSH — {server}</translation>
    </message>
    <message id="ssh_consoleHelpText">
        <source>Type a command and press Enter. Use ↑/↓ for history.</source>
        <extracomment>SSH console: second output line. &quot;Enter&quot; is the keyboard key; keep the arrows.</extracomment>
        <translation>Tapez une commande et appuyez sur Entrée. Utilisez ↑/↓ pour parcourir l’historique.</translation>
    </message>
    <message id="ssh_copyOutput">
        <source>Copy Output</source>
        <extracomment>SSH console: tooltip and menu entry.</extracomment>
        <translation>Copier la sortie</translation>
    </message>
    <message id="ssh_enterCommand">
        <source>Enter command...</source>
        <extracomment>SSH console: placeholder of the command field.</extracomment>
        <translation>Saisissez une commande…</translation>
    </message>
    <message id="ssh_execute">
        <source>Execute</source>
        <extracomment>SSH console: tooltip of the send button.</extracomment>
        <translation>Exécuter</translation>
    </message>
    <message id="ssh_executing">
        <source>Executing...</source>
        <extracomment>SSH console: placeholder of the command field while a command runs.</extracomment>
        <translation>Exécution…</translation>
    </message>
    <message id="ssh_hideKeyboard">
        <source>Hide keyboard</source>
        <extracomment>SSH console key bar: tooltip of the &quot;Esc&quot; key.</extracomment>
        <translation>Masquer le clavier</translation>
    </message>
    <message id="ssh_insertTab">
        <source>Insert tab</source>
        <extracomment>SSH console key bar: tooltip of the &quot;Tab&quot; key.</extracomment>
        <translation>Insérer une tabulation</translation>
    </message>
    <message id="ssh_interrupt">
        <source>Interrupt (Ctrl+C)</source>
        <extracomment>SSH console key bar: tooltip. Keep &quot;Ctrl+C&quot;.</extracomment>
        <translation>Interrompre (Ctrl+C)</translation>
    </message>
    <message id="ssh_nextCommand">
        <source>Next command</source>
        <extracomment>SSH console key bar: tooltip of the down arrow (command history).</extracomment>
        <translation>Commande suivante</translation>
    </message>
    <message id="ssh_noSavedCommands">
        <source>No saved commands yet.
Use the bookmark icon to save commands.</source>
        <extracomment>SSH console: empty list of saved commands, two lines.</extracomment>
        <translation>Aucune commande enregistrée.
Utilisez l’icône de signet pour enregistrer des commandes.</translation>
    </message>
    <message id="ssh_outputCopied">
        <source>Output copied to clipboard</source>
        <extracomment>SSH console: transient message.</extracomment>
        <translation>Sortie copiée dans le presse-papiers</translation>
    </message>
    <message id="ssh_previousCommand">
        <source>Previous command</source>
        <extracomment>SSH console key bar: tooltip of the up arrow (command history).</extracomment>
        <translation>Commande précédente</translation>
    </message>
    <message id="ssh_requiresSftp">
        <source>The SSH console needs an SFTP server. This server uses FTP or FTPS.</source>
        <extracomment>File browser: transient message.</extracomment>
        <translation>La console SSH nécessite un serveur SFTP. Ce serveur utilise FTP ou FTPS.</translation>
    </message>
    <message id="ssh_run">
        <source>Run</source>
        <extracomment>SSH console: button that runs a saved command.</extracomment>
        <translation>Exécuter</translation>
    </message>
    <message id="ssh_saveCommand">
        <source>Save Command</source>
        <extracomment>Save-command dialog: title.</extracomment>
        <translation>Enregistrer la commande</translation>
    </message>
    <message id="ssh_saveCurrentCommand">
        <source>Save Current Command</source>
        <extracomment>SSH console: tooltip and menu entry.</extracomment>
        <translation>Enregistrer la commande actuelle</translation>
    </message>
    <message id="ssh_savedCommands">
        <source>Saved Commands</source>
        <extracomment>SSH console: tooltip and panel title.</extracomment>
        <translation>Commandes enregistrées</translation>
    </message>
    <message id="ssh_stoppedWaiting">
        <source>Stopped waiting for the command. It may still be running on the server.</source>
        <extracomment>SSH console: output line after Ctrl+C.</extracomment>
        <translation>La commande n’est plus attendue. Elle est peut-être encore en cours d’exécution sur le serveur.</translation>
    </message>
    <message id="time_dayAgo">
        <source>{count}d ago</source>
        <extracomment>Server list: compact relative time, days. {count} is a number (1 to 6). Use your language&apos;s short form.</extracomment>
        <translation>il y a {count} j</translation>
    </message>
    <message id="time_hourAgo">
        <source>{count}h ago</source>
        <extracomment>Server list: compact relative time, hours. {count} is a number (1 to 23).</extracomment>
        <translation>il y a {count} h</translation>
    </message>
    <message id="time_justNow">
        <source>Just now</source>
        <extracomment>Server list: relative time of a connection less than a minute ago.</extracomment>
        <translation>À l’instant</translation>
    </message>
    <message id="time_minuteAgo">
        <source>{count}m ago</source>
        <extracomment>Server list: compact relative time, minutes. {count} is a number (1 to 59).</extracomment>
        <translation>il y a {count} min</translation>
    </message>
    <message id="transfers_cancelAll">
        <source>Cancel all</source>
        <extracomment>Transfers screen: menu entry and confirm button.</extracomment>
        <translation>Tout annuler</translation>
    </message>
    <message id="transfers_cancelAll_confirmMessage">
        <source>Active, queued and paused transfers will be stopped. Partially transferred files stay as they are.</source>
        <extracomment>Transfers screen: confirmation message.</extracomment>
        <translation>Les transferts actifs, en file d’attente et en pause seront arrêtés. Les fichiers partiellement transférés restent en l’état.</translation>
    </message>
    <message id="transfers_cancelAll_confirmTitle">
        <source>Cancel all transfers?</source>
        <extracomment>Transfers screen: confirmation title.</extracomment>
        <translation>Annuler tous les transferts ?</translation>
    </message>
    <message id="transfers_clearCompleted">
        <source>Clear Completed</source>
        <extracomment>Transfers panel: button that removes finished transfers.</extracomment>
        <translation>Effacer les transferts terminés</translation>
    </message>
    <message id="transfers_clearHistory">
        <source>Clear history</source>
        <extracomment>Transfers screen: menu entry and confirm button.</extracomment>
        <translation>Effacer l’historique</translation>
    </message>
    <message id="transfers_clearHistory_confirmMessage">
        <source>Completed, failed and cancelled transfers will be removed from the list. Files on disk are not affected.</source>
        <extracomment>Transfers screen: confirmation message.</extracomment>
        <translation>Les transferts terminés, échoués et annulés seront retirés de la liste. Les fichiers sur le disque ne sont pas modifiés.</translation>
    </message>
    <message id="transfers_clearHistory_confirmTitle">
        <source>Clear history?</source>
        <extracomment>Transfers screen: confirmation title.</extracomment>
        <translation>Effacer l’historique ?</translation>
    </message>
    <message id="transfers_empty_message">
        <source>Files you download or upload will show up here.</source>
        <extracomment>Transfers screen: empty state text.</extracomment>
        <translation>Les fichiers que vous téléchargez ou envoyez apparaîtront ici.</translation>
    </message>
    <message id="transfers_empty_title">
        <source>No transfers yet</source>
        <extracomment>Transfers screen: empty state title.</extracomment>
        <translation>Aucun transfert pour l’instant</translation>
    </message>
    <message id="transfers_group_files">
        <source>{count} files</source>
        <extracomment>Transfers: after the name of a folder transferred as one group; {count} is the number of its files.</extracomment>
        <translation>{count} fichiers</translation>
    </message>
    <message id="transfers_keepAliveNotificationBody">
        <source>Transferring files…</source>
        <extracomment>System notification shown while transfers run in the background.</extracomment>
        <translation>Transfert de fichiers en cours…</translation>
    </message>
    <message id="transfers_localFileUnreadable">
        <source>{name} cannot be read, so it cannot be uploaded.</source>
        <extracomment>Upload refused: the local file cannot be read. {name} is the file name.</extracomment>
        <translation>Impossible de lire {name} : il ne peut pas être envoyé.</translation>
    </message>
    <message id="transfers_moreActions">
        <source>More actions</source>
        <extracomment>Transfers screen: tooltip of the menu button.</extracomment>
        <translation>Plus d’actions</translation>
    </message>
    <message id="transfers_noActive">
        <source>No active transfers</source>
        <extracomment>Transfers panel: empty state.</extracomment>
        <translation>Aucun transfert actif</translation>
    </message>
    <message id="transfers_notify_completedBody">
        <source>{name} has been transferred</source>
        <extracomment>Desktop notification text. {name} is a file name.</extracomment>
        <translation>{name} a été transféré</translation>
    </message>
    <message id="transfers_notify_completedTitle">
        <source>Transfer complete</source>
        <extracomment>Desktop notification title.</extracomment>
        <translation>Transfert terminé</translation>
    </message>
    <message id="transfers_notify_failedBody">
        <source>{name} could not be transferred</source>
        <extracomment>Desktop notification text. {name} is a file name.</extracomment>
        <translation>{name} n’a pas pu être transféré</translation>
    </message>
    <message id="transfers_notify_failedTitle">
        <source>Transfer failed</source>
        <extracomment>Desktop notification title.</extracomment>
        <translation>Échec du transfert</translation>
    </message>
    <message id="transfers_pause">
        <source>Pause</source>
        <extracomment>Transfers: tooltip of a transfer&apos;s pause button.</extracomment>
        <translation>Mettre en pause</translation>
    </message>
    <message id="transfers_pauseAll">
        <source>Pause All</source>
        <extracomment>Transfers: button and tooltip that pause all active transfers.</extracomment>
        <translation>Tout mettre en pause</translation>
    </message>
    <message id="transfers_removeFromHistory">
        <source>Remove from history</source>
        <extracomment>Transfers: tooltip of a finished transfer&apos;s remove button.</extracomment>
        <translation>Retirer de l’historique</translation>
    </message>
    <message id="transfers_resume">
        <source>Resume</source>
        <extracomment>Transfers: tooltip of a paused transfer&apos;s resume button.</extracomment>
        <translation>Reprendre</translation>
    </message>
    <message id="transfers_resumeAll">
        <source>Resume all</source>
        <extracomment>Transfers screen: button that resumes all paused transfers.</extracomment>
        <translation>Tout reprendre</translation>
    </message>
    <message id="transfers_section_active">
        <source>Active</source>
        <extracomment>Transfers screen: section title (shown in capitals).</extracomment>
        <translation>Actifs</translation>
    </message>
    <message id="transfers_section_history">
        <source>History</source>
        <extracomment>Transfers screen: section title (shown in capitals).</extracomment>
        <translation>Historique</translation>
    </message>
    <message id="transfers_section_paused">
        <source>Paused</source>
        <extracomment>Transfers screen: section title (shown in capitals).</extracomment>
        <translation>En pause</translation>
    </message>
    <message id="transfers_section_queued">
        <source>Queued</source>
        <extracomment>Transfers screen: section title (shown in capitals).</extracomment>
        <translation>En file d’attente</translation>
    </message>
    <message id="transfers_status_cancelled">
        <source>Cancelled</source>
        <extracomment>Transfers: status of a transfer.</extracomment>
        <translation>Annulé</translation>
    </message>
    <message id="transfers_status_completed">
        <source>Completed</source>
        <extracomment>Transfers: status of a transfer.</extracomment>
        <translation>Terminé</translation>
    </message>
    <message id="transfers_status_connecting">
        <source>Connecting…</source>
        <extracomment>Transfers: status of a transfer.</extracomment>
        <translation>Connexion…</translation>
    </message>
    <message id="transfers_status_failed">
        <source>Failed</source>
        <extracomment>Transfers: status of a transfer.</extracomment>
        <translation>Échec</translation>
    </message>
    <message id="transfers_status_paused">
        <source>Paused</source>
        <extracomment>Transfers: status of a paused transfer.</extracomment>
        <translation>En pause</translation>
    </message>
    <message id="transfers_status_queued">
        <source>Queued</source>
        <extracomment>Transfers: status of a waiting transfer.</extracomment>
        <translation>En file d’attente</translation>
    </message>
    <message id="transfers_status_retryWaiting">
        <source>Retrying ({attempt}/{maximum})</source>
        <extracomment>Transfers: status of a transfer waiting for its next attempt. {attempt} and {maximum} are numbers, e.g. &quot;Retrying (2/3)&quot;.</extracomment>
        <translation>Nouvelle tentative ({attempt}/{maximum})</translation>
    </message>
    <message id="transfers_status_transferring">
        <source>Transferring</source>
        <extracomment>Transfers: status of a running transfer.</extracomment>
        <translation>Transfert en cours</translation>
    </message>
    <message id="transfers_title">
        <source>Transfers</source>
        <extracomment>Transfers screen title, transfers panel header (shown in capitals) and tooltip of the button that opens it.</extracomment>
        <translation>Transferts</translation>
    </message>
    <message id="transfers_unsafeLocalName">
        <source>{name} cannot be saved here: the name would leave the chosen folder.</source>
        <extracomment>Download refused: the remote name holds "..", a slash, a backslash, a drive prefix or control characters. {name} is the remote name.</extracomment>
        <translation>Impossible d’enregistrer {name} ici : ce nom sortirait du dossier choisi.</translation>
    </message>
    <message id="trust_accept">
        <source>Accept and connect</source>
        <extracomment>Trust dialog: accept button for a server seen for the first time.</extracomment>
        <translation>Accepter et se connecter</translation>
    </message>
    <message id="trust_acceptAnyway">
        <source>Accept anyway</source>
        <extracomment>Trust dialog: accept button when the server&apos;s identity has changed.</extracomment>
        <translation>Accepter quand même</translation>
    </message>
    <message id="trust_bastionRole">
        <source>Jump host {host}: your connection to the server goes through it.</source>
        <extracomment>Trust dialog: line above the text when the identity asked about is the bastion&apos;s, not the server&apos;s. {host} is &quot;host:port&quot;.</extracomment>
        <translation>Hôte de rebond {host} : votre connexion au serveur passe par lui.</translation>
    </message>
    <message id="trust_changedCertBody">
        <source>The certificate presented by {host} is not the one you accepted before. It may have been renewed — or someone may be intercepting the connection.</source>
        <extracomment>Trust dialog: text. {host} is &quot;host:port&quot;.</extracomment>
        <translation>Le certificat présenté par {host} n’est pas celui que vous avez accepté précédemment. Il a peut-être été renouvelé — ou quelqu’un intercepte peut-être la connexion.</translation>
    </message>
    <message id="trust_changedCertTitle">
        <source>The certificate has changed</source>
        <extracomment>Trust dialog: title.</extracomment>
        <translation>Le certificat a changé</translation>
    </message>
    <message id="trust_changedHostBody">
        <source>The key presented by {host} is not the one you accepted before. The server may have been rebuilt — or someone may be impersonating it and about to receive your password.</source>
        <extracomment>Trust dialog: text. {host} is &quot;host:port&quot;.</extracomment>
        <translation>La clé présentée par {host} n’est pas celle que vous avez acceptée précédemment. Le serveur a peut-être été réinstallé — ou quelqu’un usurpe peut-être son identité pour recevoir votre mot de passe.</translation>
    </message>
    <message id="trust_changedHostTitle">
        <source>The server&apos;s identity has changed</source>
        <extracomment>Trust dialog: title.</extracomment>
        <translation>L’identité du serveur a changé</translation>
    </message>
    <message id="trust_compareHint">
        <source>Accept only if this fingerprint matches what your host provider shows. Once accepted, it is remembered on this device only.</source>
        <extracomment>Trust dialog: closing note for a first contact.</extracomment>
        <translation>N’acceptez que si cette empreinte correspond à celle indiquée par votre hébergeur. Une fois acceptée, elle est mémorisée sur cet appareil uniquement.</translation>
    </message>
    <message id="trust_connectionRefused">
        <source>Connection refused: the server&apos;s identity was not accepted.</source>
        <extracomment>File browser: error text after the user declined the server&apos;s identity.</extracomment>
        <translation>Connexion refusée : l’identité du serveur n’a pas été acceptée.</translation>
    </message>
    <message id="trust_copyFingerprint">
        <source>Copy fingerprint</source>
        <extracomment>Trust dialog: tooltip of the copy button.</extracomment>
        <translation>Copier l’empreinte</translation>
    </message>
    <message id="trust_expectedFingerprint">
        <source>Previously accepted</source>
        <extracomment>Trust dialog: title of the fingerprint accepted before.</extracomment>
        <translation>Acceptée précédemment</translation>
    </message>
    <message id="trust_fingerprint">
        <source>Fingerprint</source>
        <extracomment>Trust dialog: title of the fingerprint block.</extracomment>
        <translation>Empreinte</translation>
    </message>
    <message id="trust_fingerprintCopied">
        <source>Fingerprint copied</source>
        <extracomment>Trust dialog: transient message.</extracomment>
        <translation>Empreinte copiée</translation>
    </message>
    <message id="trust_forget">
        <source>Forget</source>
        <extracomment>Trusted servers screen: tooltip of the remove button and title of its confirmation.</extracomment>
        <translation>Oublier</translation>
    </message>
    <message id="trust_forgetAll">
        <source>Forget all</source>
        <extracomment>Trusted servers screen: button and title of its confirmation.</extracomment>
        <translation>Tout oublier</translation>
    </message>
    <message id="trust_forgetAllConfirm">
        <source>Forget every accepted fingerprint? Each server will ask you again on the next connection.</source>
        <extracomment>Trusted servers screen: confirmation message.</extracomment>
        <translation>Oublier toutes les empreintes acceptées ? Chaque serveur vous demandera de nouveau confirmation lors de la prochaine connexion.</translation>
    </message>
    <message id="trust_forgetConfirm">
        <source>Forget {host}? The next connection will ask you again.</source>
        <extracomment>Trusted servers screen: confirmation message. {host} is &quot;host:port&quot;.</extracomment>
        <translation>Oublier {host} ? Une confirmation vous sera de nouveau demandée lors de la prochaine connexion.</translation>
    </message>
    <message id="trust_issuer">
        <source>Issued by</source>
        <extracomment>Trust dialog: row label (certificate issuer).</extracomment>
        <translation>Émis par</translation>
    </message>
    <message id="trust_keyType">
        <source>Key type</source>
        <extracomment>Trust dialog: row label (SSH key algorithm).</extracomment>
        <translation>Type de clé</translation>
    </message>
    <message id="trust_mismatchWarning">
        <source>Do not accept unless you know why the server changed. If you are unsure, cancel and ask your host provider.</source>
        <extracomment>Trust dialog: warning note when the identity changed.</extracomment>
        <translation>N’acceptez pas sans savoir pourquoi le serveur a changé. En cas de doute, annulez et contactez votre hébergeur.</translation>
    </message>
    <message id="trust_presentedFingerprint">
        <source>Presented now</source>
        <extracomment>Trust dialog: title of the fingerprint the server presents now.</extracomment>
        <translation>Présentée actuellement</translation>
    </message>
    <message id="trust_reason">
        <source>Reason</source>
        <extracomment>Trust dialog: row label (why the certificate is not trusted).</extracomment>
        <translation>Motif</translation>
    </message>
    <message id="trust_settingsEmpty">
        <source>No server identity has been accepted yet.</source>
        <extracomment>Trusted servers screen: empty list.</extracomment>
        <translation>Aucune identité de serveur n’a encore été acceptée.</translation>
    </message>
    <message id="trust_settingsSubtitle">
        <source>Fingerprints accepted on this device</source>
        <extracomment>Trusted servers screen and settings row: subtitle.</extracomment>
        <translation>Empreintes acceptées sur cet appareil</translation>
    </message>
    <message id="trust_settingsTitle">
        <source>Trusted servers</source>
        <extracomment>Trusted servers screen: title; settings row title.</extracomment>
        <translation>Serveurs de confiance</translation>
    </message>
    <message id="trust_subject">
        <source>Issued to</source>
        <extracomment>Trust dialog: row label (certificate subject).</extracomment>
        <translation>Émis pour</translation>
    </message>
    <message id="trust_unknownHostBody">
        <source>Varnex has not verified {host} on this device yet. Since version 1.1.1 it checks each server&apos;s identity before sending your password, so servers you already used are asked about once too. Check the fingerprint below against the one your host provider shows before accepting it.</source>
        <extracomment>Trust dialog: text for a first contact. {host} is &quot;host:port&quot;. Keep &quot;Varnex&quot; and &quot;1.1.1&quot;.</extracomment>
        <translation>Varnex n’a pas encore vérifié {host} sur cet appareil. Depuis la version 1.1.1, il vérifie l’identité de chaque serveur avant d’envoyer votre mot de passe : une confirmation unique est donc aussi demandée pour les serveurs que vous utilisiez déjà. Avant d’accepter, comparez l’empreinte ci-dessous avec celle indiquée par votre hébergeur.</translation>
    </message>
    <message id="trust_unknownHostTitle">
        <source>Unknown server identity</source>
        <extracomment>Trust dialog: title.</extracomment>
        <translation>Identité du serveur inconnue</translation>
    </message>
    <message id="trust_untrustedCertBody">
        <source>The certificate presented by {host} is not signed by an authority your system recognises. This is common on shared hosting, which often uses a self-signed certificate.</source>
        <extracomment>Trust dialog: text. {host} is &quot;host:port&quot;.</extracomment>
        <translation>Le certificat présenté par {host} n’est pas signé par une autorité reconnue par votre système. C’est courant sur les hébergements mutualisés, qui utilisent souvent un certificat auto-signé.</translation>
    </message>
    <message id="trust_untrustedCertTitle">
        <source>Untrusted certificate</source>
        <extracomment>Trust dialog: title.</extracomment>
        <translation>Certificat non approuvé</translation>
    </message>
    <message id="updater_available">
        <source>Update Available</source>
        <extracomment>Update dialog: title.</extracomment>
        <translation>Mise à jour disponible</translation>
    </message>
    <message id="updater_checksumFailed">
        <source>Checksum verification failed</source>
        <extracomment>Update dialog: error when the downloaded file does not match its SHA-256 checksum.</extracomment>
        <translation>La vérification de la somme de contrôle a échoué</translation>
    </message>
    <message id="updater_currentVersion">
        <source>Current Version</source>
        <extracomment>Update dialog: caption followed by &quot;: &quot; and the installed version.</extracomment>
        <translation>Version actuelle</translation>
    </message>
    <message id="updater_dismiss">
        <source>Dismiss</source>
        <extracomment>Update banner: tooltip of the close button.</extracomment>
        <translation>Masquer</translation>
    </message>
    <message id="updater_downloadComplete">
        <source>Download complete! Click &quot;Install &amp; Restart&quot; to apply the update.</source>
        <extracomment>Update dialog: text. &quot;Install &amp; Restart&quot; is the button updater_install: use the same words.</extracomment>
        <translation>Téléchargement terminé ! Cliquez sur « Installer et redémarrer » pour appliquer la mise à jour.</translation>
    </message>
    <message id="updater_downloadFailed">
        <source>Download failed: {reason}</source>
        <extracomment>Update dialog: error. {reason} is an HTTP status number or a system message.</extracomment>
        <translation>Échec du téléchargement : {reason}</translation>
    </message>
    <message id="updater_downloadSize">
        <source>Download Size</source>
        <extracomment>Update dialog: caption followed by &quot;: &quot; and a size.</extracomment>
        <translation>Taille du téléchargement</translation>
    </message>
    <message id="updater_downloading">
        <source>Downloading Update</source>
        <extracomment>Update dialog: title while downloading.</extracomment>
        <translation>Téléchargement de la mise à jour</translation>
    </message>
    <message id="updater_error">
        <source>Update Error</source>
        <extracomment>Update dialog: title.</extracomment>
        <translation>Erreur de mise à jour</translation>
    </message>
    <message id="updater_feedInvalid">
        <source>The update server sent an answer that could not be read.</source>
        <extracomment>Update dialog: error when the update server&apos;s answer cannot be read.</extracomment>
        <translation>Le serveur de mises à jour a envoyé une réponse illisible.</translation>
    </message>
    <message id="updater_fileNotFound">
        <source>Update file not found</source>
        <extracomment>Update dialog: error when the downloaded file is gone.</extracomment>
        <translation>Fichier de mise à jour introuvable</translation>
    </message>
    <message id="updater_insecureAddress">
        <source>Updates are only fetched over HTTPS; this address was refused.</source>
        <extracomment>Update dialog: error when an update address is not HTTPS.</extracomment>
        <translation>Les mises à jour ne sont récupérées qu&apos;en HTTPS ; cette adresse a été refusée.</translation>
    </message>
    <message id="updater_install">
        <source>Install &amp; Restart</source>
        <extracomment>Update dialog: button.</extracomment>
        <translation>Installer et redémarrer</translation>
    </message>
    <message id="updater_installFailed">
        <source>The update could not be installed: {reason}</source>
        <extracomment>Update dialog: error. {reason} is a system message.</extracomment>
        <translation>La mise à jour n&apos;a pas pu être installée : {reason}</translation>
    </message>
    <message id="updater_installing">
        <source>Installing...</source>
        <extracomment>Update dialog: title and text while installing.</extracomment>
        <translation>Installation…</translation>
    </message>
    <message id="updater_later">
        <source>Later</source>
        <extracomment>Update dialog: button that postpones the update.</extracomment>
        <translation>Plus tard</translation>
    </message>
    <message id="updater_mandatory">
        <source>This is a mandatory update and must be installed to continue using the app.</source>
        <extracomment>Update dialog: warning box.</extracomment>
        <translation>Cette mise à jour est obligatoire : vous devez l’installer pour continuer à utiliser l’application.</translation>
    </message>
    <message id="updater_manualInstallHint">
        <source>The installer could not be started automatically. Open the downloaded file to install the update.</source>
        <extracomment>Update dialog: text when the update has to be installed by hand.</extracomment>
        <translation>Le programme d’installation n’a pas pu être lancé automatiquement. Ouvrez le fichier téléchargé pour installer la mise à jour.</translation>
    </message>
    <message id="updater_manualInstallTitle">
        <source>Install Manually</source>
        <extracomment>Update dialog: title when the update has to be installed by hand.</extracomment>
        <translation>Installation manuelle</translation>
    </message>
    <message id="updater_networkError">
        <source>Could not reach the update server: {reason}</source>
        <extracomment>Update dialog: error. {reason} is a system message.</extracomment>
        <translation>Impossible de joindre le serveur de mises à jour : {reason}</translation>
    </message>
    <message id="updater_newVersion">
        <source>New Version</source>
        <extracomment>Update dialog: caption followed by &quot;: &quot; and the offered version.</extracomment>
        <translation>Nouvelle version</translation>
    </message>
    <message id="updater_noAnswer">
        <source>The update server did not answer within {seconds} seconds.</source>
        <extracomment>Update dialog: error. {seconds} is a whole number.</extracomment>
        <translation>Le serveur de mises à jour n&apos;a pas répondu dans les {seconds} secondes.</translation>
    </message>
    <message id="updater_noChecksum">
        <source>This update comes without a SHA-256 checksum, so it was not downloaded.</source>
        <extracomment>Update dialog: error when the update server gave no SHA-256 checksum.</extracomment>
        <translation>Cette mise à jour n&apos;a pas de somme de contrôle SHA-256 ; elle n&apos;a donc pas été téléchargée.</translation>
    </message>
    <message id="updater_packageManaged">
        <source>Version {version} is available. Update Varnex with your system&apos;s package manager.</source>
        <extracomment>Update dialog: text when the system&apos;s package manager updates the program. {version} is a version number such as 1.4.0.</extracomment>
        <translation>La version {version} est disponible. Mettez Varnex à jour avec le gestionnaire de paquets de votre système.</translation>
    </message>
    <message id="updater_ready">
        <source>Ready to Install</source>
        <extracomment>Update dialog: title.</extracomment>
        <translation>Prête à être installée</translation>
    </message>
    <message id="updater_serverResponded">
        <source>Update server responded with {status}</source>
        <extracomment>Update dialog: error. {status} is an HTTP status number.</extracomment>
        <translation>Le serveur de mises à jour a répondu {status}</translation>
    </message>
    <message id="updater_unknownError">
        <source>An unknown error occurred</source>
        <extracomment>Update dialog: error text when none is known.</extracomment>
        <translation>Une erreur inconnue s’est produite</translation>
    </message>
    <message id="updater_upToDate">
        <source>Up to Date</source>
        <extracomment>Update dialog: title when no update exists.</extracomment>
        <translation>À jour</translation>
    </message>
    <message id="updater_updateNow">
        <source>Update Now</source>
        <extracomment>Update banner: button.</extracomment>
        <translation>Mettre à jour</translation>
    </message>
    <message id="updater_versionAvailable">
        <source>Version {version} is available</source>
        <extracomment>Update banner. {version} is a version number such as 1.4.0.</extracomment>
        <translation>La version {version} est disponible</translation>
    </message>
    <message id="updater_whatsNew">
        <source>What&apos;s New</source>
        <extracomment>Update dialog: heading above the release notes.</extracomment>
        <translation>Nouveautés</translation>
    </message>
    <message id="validation_emailInvalid">
        <source>Enter a valid email</source>
        <extracomment>Form validation error under the e-mail field.</extracomment>
        <translation>Saisissez une adresse e-mail valide</translation>
    </message>
    <message id="validation_emailRequired">
        <source>Email is required</source>
        <extracomment>Form validation error.</extracomment>
        <translation>L’adresse e-mail est obligatoire</translation>
    </message>
    <message id="validation_hostRequired">
        <source>Please enter a host</source>
        <extracomment>Form validation error (server editor).</extracomment>
        <translation>Veuillez saisir un hôte</translation>
    </message>
    <message id="validation_nameInvalidChars">
        <source>Name cannot contain / or \</source>
        <extracomment>Form validation error (new file, rename). Keep &quot;/&quot; and &quot;\&quot; (slash and backslash).</extracomment>
        <translation>Le nom ne peut pas contenir / ou \</translation>
    </message>
    <message id="validation_nameRequired">
        <source>Please enter a name</source>
        <extracomment>Form validation error.</extracomment>
        <translation>Veuillez saisir un nom</translation>
    </message>
    <message id="validation_passwordConfirmRequired">
        <source>Please confirm your password</source>
        <extracomment>Form validation error.</extracomment>
        <translation>Veuillez confirmer votre mot de passe</translation>
    </message>
    <message id="validation_passwordRequired">
        <source>Password is required</source>
        <extracomment>Form validation error.</extracomment>
        <translation>Le mot de passe est obligatoire</translation>
    </message>
    <message id="validation_passwordTooShort">
        <source>Password must be at least 12 characters</source>
        <extracomment>Form validation error. Keep the number 12.</extracomment>
        <translation>Le mot de passe doit comporter au moins 12 caractères</translation>
    </message>
    <message id="validation_passwordsMismatch">
        <source>Passwords do not match</source>
        <extracomment>Form validation error.</extracomment>
        <translation>Les mots de passe ne correspondent pas</translation>
    </message>
    <message id="validation_portInvalid">
        <source>Invalid</source>
        <extracomment>Form validation error under the short port field (1 to 65535); keep it very short.</extracomment>
        <translation>Invalide</translation>
    </message>
    <message id="validation_portRequired">
        <source>Required</source>
        <extracomment>Form validation error under the short port field; keep it very short.</extracomment>
        <translation>Requis</translation>
    </message>
    <message id="validation_proxyJumpInvalid">
        <source>Enter one host as user@host:port</source>
        <extracomment>Server editor: error under the jump host field.</extracomment>
        <translation>Saisissez un seul hôte sous la forme utilisateur@hôte:port</translation>
    </message>
    <message id="validation_recoveryKeyInvalid">
        <source>Invalid recovery key format (should be XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX)</source>
        <extracomment>Form validation error. Keep the XXXX pattern.</extracomment>
        <translation>Format de clé de récupération invalide (format attendu : XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX)</translation>
    </message>
    <message id="validation_recoveryKeyRequired">
        <source>Please enter your recovery key</source>
        <extracomment>Form validation error.</extracomment>
        <translation>Veuillez saisir votre clé de récupération</translation>
    </message>
    <message id="validation_usernameRequired">
        <source>Please enter a username</source>
        <extracomment>Form validation error (server editor).</extracomment>
        <translation>Veuillez saisir un nom d’utilisateur</translation>
    </message>
    <message id="welcome_feature1_desc">
        <source>Enterprise-grade encryption</source>
        <extracomment>Welcome screen: feature description (short).</extracomment>
        <translation>Chiffrement de niveau professionnel</translation>
    </message>
    <message id="welcome_feature1_title">
        <source>Secure SFTP &amp; FTPS</source>
        <extracomment>Welcome screen: feature title.</extracomment>
        <translation>SFTP et FTPS sécurisés</translation>
    </message>
    <message id="welcome_feature2_desc">
        <source>Optimized transfer engine</source>
        <extracomment>Welcome screen: feature description (short).</extracomment>
        <translation>Moteur de transfert optimisé</translation>
    </message>
    <message id="welcome_feature2_title">
        <source>Lightning fast</source>
        <extracomment>Welcome screen: feature title.</extracomment>
        <translation>Ultra-rapide</translation>
    </message>
    <message id="welcome_feature3_desc">
        <source>Never lose progress</source>
        <extracomment>Welcome screen: feature description (short).</extracomment>
        <translation>Ne perdez jamais votre progression</translation>
    </message>
    <message id="welcome_feature3_title">
        <source>Resume transfers</source>
        <extracomment>Welcome screen: feature title.</extracomment>
        <translation>Reprise des transferts</translation>
    </message>
    <message id="welcome_getStarted">
        <source>Get Started</source>
        <extracomment>Welcome screen: primary button.</extracomment>
        <translation>Commencer</translation>
    </message>
    <message id="welcome_haveAccount">
        <source>I already have an account</source>
        <extracomment>Welcome screen: secondary button, leads to sign-in.</extracomment>
        <translation>J’ai déjà un compte</translation>
    </message>
    <message id="welcome_tagline">
        <source>Seamless file transfers, beautifully simple</source>
        <extracomment>Welcome screen: tagline under the product name.</extracomment>
        <translation>Des transferts de fichiers fluides, tout simplement</translation>
    </message>
    <message id="welcome_title">
        <source>Welcome to Varnex</source>
        <extracomment>Welcome screen: title line above the tagline. Keep the product name &quot;Varnex&quot;.</extracomment>
        <translation>Bienvenue dans Varnex</translation>
    </message>
</context>
</TS>
