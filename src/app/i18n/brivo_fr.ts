<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AdvertsScreen</name>
    <message>
        <source>Show adverts</source>
        <translation>Afficher les annonces</translation>
    </message>
    <message>
        <source>Seconds before the shown advert changes</source>
        <translation>Secondes avant le changement d’annonce</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>New advert</source>
        <translation>Nouvelle annonce</translation>
    </message>
    <message>
        <source>Advert text</source>
        <translation>Texte de l’annonce</translation>
    </message>
    <message>
        <source>Link (https://…)</source>
        <translation>Lien (https://…)</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>BannedScreen</name>
    <message>
        <source>Unban</source>
        <translation>Lever le bannissement</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
</context>
<context>
    <name>BannerImage</name>
    <message>
        <source>Brivo</source>
        <translation>Brivo</translation>
    </message>
</context>
<context>
    <name>CallPanel</name>
    <message>
        <source>Calling...</source>
        <translation>Appel en cours…</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accepter</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>End call</source>
        <translation>Raccrocher</translation>
    </message>
    <message>
        <source>Show chat</source>
        <translation>Afficher la discussion</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Rétablir le son</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Couper le son</translation>
    </message>
</context>
<context>
    <name>ChangePasswordScreen</name>
    <message>
        <source>Current password</source>
        <translation>Mot de passe actuel</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Nouveau mot de passe (confirmation)</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Changer le mot de passe</translation>
    </message>
</context>
<context>
    <name>ChatOptionsScreen</name>
    <message>
        <source>Voice chat</source>
        <translation>Discussion vocale</translation>
    </message>
    <message>
        <source>Video chat</source>
        <translation>Discussion vidéo</translation>
    </message>
    <message>
        <source>Limit the room text</source>
        <translation>Limiter le texte du salon</translation>
    </message>
    <message>
        <source>Messages kept in the room text</source>
        <translation>Messages gardés dans le texte du salon</translation>
    </message>
    <message>
        <source>Limit private conversations</source>
        <translation>Limiter les conversations privées</translation>
    </message>
    <message>
        <source>Messages kept in a private conversation</source>
        <translation>Messages gardés dans une conversation privée</translation>
    </message>
    <message>
        <source>Notice when a user enters (%username%)</source>
        <translation>Avis quand un utilisateur entre (%username%)</translation>
    </message>
    <message>
        <source>Notice when a user leaves</source>
        <translation>Avis quand un utilisateur sort</translation>
    </message>
    <message>
        <source>Notice when a user times out</source>
        <translation>Avis quand un utilisateur expire</translation>
    </message>
    <message>
        <source>Bad words</source>
        <translation>Mots interdits</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Add a word</source>
        <translation>Ajouter un mot</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>ChatScreen</name>
    <message>
        <source>Media</source>
        <translation>Média</translation>
    </message>
    <message>
        <source>Webcam and microphone</source>
        <translation>Webcam et micro</translation>
    </message>
    <message>
        <source>Room menu</source>
        <translation>Menu du salon</translation>
    </message>
    <message>
        <source>Clear the room's text</source>
        <translation>Effacer le texte du salon</translation>
    </message>
    <message>
        <source>Aa</source>
        <translation>Aa</translation>
    </message>
    <message>
        <source>Message font</source>
        <translation>Police des messages</translation>
    </message>
    <message>
        <source>Smileys</source>
        <translation>Émoticônes</translation>
    </message>
    <message>
        <source>Type a message</source>
        <translation>Écrivez un message</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Invitation</translation>
    </message>
</context>
<context>
    <name>EmoticonsScreen</name>
    <message>
        <source>Code, for example :)</source>
        <translation>Code, par exemple :)</translation>
    </message>
    <message>
        <source>Add with a picture…</source>
        <translation>Ajouter avec une image…</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Change code</source>
        <translation>Changer le code</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
</context>
<context>
    <name>FileChooserButton</name>
    <message>
        <source>Supported files</source>
        <translation>Fichiers pris en charge</translation>
    </message>
</context>
<context>
    <name>FileUpload</name>
    <message>
        <source>The upload was not accepted.</source>
        <translation>L’envoi n’a pas été accepté.</translation>
    </message>
</context>
<context>
    <name>GlobalMessageScreen</name>
    <message>
        <source>Global Message</source>
        <translation>Message global</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>GroupsScreen</name>
    <message>
        <source>May kick</source>
        <translation>Peut expulser</translation>
    </message>
    <message>
        <source>May ban</source>
        <translation>Peut bannir</translation>
    </message>
    <message>
        <source>May silence text</source>
        <translation>Peut bâillonner le texte</translation>
    </message>
    <message>
        <source>May silence microphones and cameras</source>
        <translation>Peut couper micros et caméras</translation>
    </message>
    <message>
        <source>May move users to another room</source>
        <translation>Peut déplacer des utilisateurs dans un autre salon</translation>
    </message>
    <message>
        <source>Rules these groups</source>
        <translation>Dirige ces groupes</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Delete group</source>
        <translation>Supprimer le groupe</translation>
    </message>
    <message>
        <source>New group</source>
        <translation>Nouveau groupe</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Rooms</source>
        <translation>Salons</translation>
    </message>
    <message>
        <source>Show the rooms</source>
        <translation>Afficher les salons</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Réessayer maintenant</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Discussion</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
    <message>
        <source>Buddies</source>
        <translation>Amis</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqués</translation>
    </message>
    <message>
        <source>Avatars</source>
        <translation>Avatars</translation>
    </message>
    <message>
        <source>Close the rooms</source>
        <translation>Fermer les salons</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Open the private chat</source>
        <translation>Ouvrir la discussion privée</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>You are banned from this chat for now.</source>
        <translation>Vous êtes banni de cette discussion pour le moment.</translation>
    </message>
    <message numerus="yes">
        <source>%n users online</source>
        <translation><numerusform>%n utilisateur en ligne</numerusform><numerusform>%n utilisateurs en ligne</numerusform></translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Pseudonyme</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nom d’utilisateur</translation>
    </message>
    <message>
        <source>Choose a nickname</source>
        <translation>Choisissez un pseudonyme</translation>
    </message>
    <message>
        <source>Your user name</source>
        <translation>Votre nom d’utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Your password</source>
        <translation>Votre mot de passe</translation>
    </message>
    <message>
        <source>Guest</source>
        <translation>Invité</translation>
    </message>
    <message>
        <source>Remember me</source>
        <translation>Se souvenir de moi</translation>
    </message>
    <message>
        <source>Enter as guest</source>
        <translation>Entrer comme invité</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>&lt;a href='recover'&gt;Forgot your password?&lt;/a&gt;</source>
        <translation>&lt;a href='recover'&gt;Mot de passe oublié ?&lt;/a&gt;</translation>
    </message>
    <message>
        <source>User name (3 to 20 characters)</source>
        <translation>Nom d’utilisateur (3 à 20 caractères)</translation>
    </message>
    <message>
        <source>Confirm the password</source>
        <translation>Confirmez le mot de passe</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Adresse e-mail</translation>
    </message>
    <message>
        <source>I agree with the terms of use</source>
        <translation>J’accepte les conditions d’utilisation</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>S’inscrire</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Recover your password</source>
        <translation>Retrouver votre mot de passe</translation>
    </message>
    <message>
        <source>We will send a recovery mail to the address of your account.</source>
        <translation>Nous enverrons un e-mail de récupération à l’adresse de votre compte.</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Logging in…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Password (at least %1 characters)</source>
        <translation>Mot de passe (au moins %1 caractères)</translation>
    </message>
    <message>
        <source>You are banned from this chat until %1.</source>
        <translation>Vous êtes banni de cette discussion jusqu’à %1.</translation>
    </message>
</context>
<context>
    <name>LogsScreen</name>
    <message>
        <source>Newer</source>
        <translation>Plus récents</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Older</source>
        <translation>Plus anciens</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Brivo</source>
        <translation>Brivo</translation>
    </message>
</context>
<context>
    <name>MediaControls</name>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>Mic</source>
        <translation>Micro</translation>
    </message>
    <message>
        <source>Hands-free</source>
        <translation>Mains libres</translation>
    </message>
    <message>
        <source>Talking</source>
        <translation>Vous parlez</translation>
    </message>
    <message>
        <source>Hold to talk</source>
        <translation>Maintenir pour parler</translation>
    </message>
    <message>
        <source>Mute all</source>
        <translation>Tout couper</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>Tout rétablir</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Niveau du micro</translation>
    </message>
    <message>
        <source>Speaking hands-free</source>
        <translation>Parole en mains libres</translation>
    </message>
</context>
<context>
    <name>MediaSettingsPanel</name>
    <message>
        <source>Camera</source>
        <translation>Caméra</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micro</translation>
    </message>
    <message>
        <source>Speaker level</source>
        <translation>Volume du haut-parleur</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Niveau du micro</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Microphone input</source>
        <translation>Entrée du micro</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Parle</translation>
    </message>
    <message>
        <source>Echo cancellation</source>
        <translation>Suppression de l’écho</translation>
    </message>
    <message>
        <source>Noise suppression</source>
        <translation>Réduction du bruit</translation>
    </message>
    <message>
        <source>Automatic gain</source>
        <translation>Gain automatique</translation>
    </message>
    <message>
        <source>Show when I speak</source>
        <translation>Montrer quand je parle</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Output level</source>
        <translation>Niveau de sortie</translation>
    </message>
</context>
<context>
    <name>OptionsFormScreen</name>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>PersonalSettingsScreen</name>
    <message>
        <source>Others may invite me to open my webcam</source>
        <translation>Les autres peuvent m’inviter à ouvrir ma webcam</translation>
    </message>
    <message>
        <source>Others may invite me to their room</source>
        <translation>Les autres peuvent m’inviter dans leur salon</translation>
    </message>
    <message>
        <source>Who may send me private messages</source>
        <translation>Qui peut m’envoyer des messages privés</translation>
    </message>
    <message>
        <source>Who may view my webcam</source>
        <translation>Qui peut voir ma webcam</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Language of the screens (this device)</source>
        <translation>Langue des écrans (cet appareil)</translation>
    </message>
    <message>
        <source>Tell me of private messages, calls and mentions while the window is in the background (this device)</source>
        <translation>M’avertir des messages privés, des appels et des mentions quand la fenêtre est en arrière-plan (cet appareil)</translation>
    </message>
    <message>
        <source>Your group may not change its settings.</source>
        <translation>Votre groupe ne peut pas modifier ses réglages.</translation>
    </message>
</context>
<context>
    <name>PrivateChatScreen</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Close the private chat</source>
        <translation>Fermer la discussion privée</translation>
    </message>
    <message>
        <source>Add buddy</source>
        <translation>Ajouter aux amis</translation>
    </message>
    <message>
        <source>Remove buddy</source>
        <translation>Retirer des amis</translation>
    </message>
    <message>
        <source>Block</source>
        <translation>Bloquer</translation>
    </message>
    <message>
        <source>Unblock</source>
        <translation>Débloquer</translation>
    </message>
    <message>
        <source>Invite to room</source>
        <translation>Inviter dans le salon</translation>
    </message>
    <message>
        <source>Invite to webcam</source>
        <translation>Inviter à la webcam</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Gérer</translation>
    </message>
    <message>
        <source>Global message</source>
        <translation>Message global</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Call...</source>
        <translation>Appeler…</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Appeler</translation>
    </message>
    <message>
        <source>Show the call</source>
        <translation>Afficher l’appel</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Autres actions</translation>
    </message>
    <message>
        <source>Type a private message</source>
        <translation>Écrivez un message privé</translation>
    </message>
    <message>
        <source>Private message</source>
        <translation>Message privé</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Kick</source>
        <translation>Expulser</translation>
    </message>
    <message>
        <source>Ban</source>
        <translation>Bannir</translation>
    </message>
    <message>
        <source>Gag</source>
        <translation>Bâillonner</translation>
    </message>
    <message>
        <source>Close mic</source>
        <translation>Couper le micro</translation>
    </message>
    <message>
        <source>Close webcam</source>
        <translation>Couper la webcam</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Send to all</source>
        <translation>Envoyer à tous</translation>
    </message>
    <message>
        <source>IP: %1</source>
        <translation>IP : %1</translation>
    </message>
    <message>
        <source>not known</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Country: %1</source>
        <translation>Pays : %1</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Duration in minutes</source>
        <translation>Durée en minutes</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>Choose a room</source>
        <translation>Choisissez un salon</translation>
    </message>
    <message>
        <source>Room to move the user to</source>
        <translation>Salon où déplacer l’utilisateur</translation>
    </message>
</context>
<context>
    <name>ProfileScreen</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Homme</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Femme</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>City</source>
        <translation>Ville</translation>
    </message>
    <message>
        <source>Marital status</source>
        <translation>Situation familiale</translation>
    </message>
    <message>
        <source>Year of birth</source>
        <translation>Année de naissance</translation>
    </message>
    <message>
        <source>About me</source>
        <translation>À propos de moi</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>Avatar</translation>
    </message>
    <message>
        <source>No picture</source>
        <translation>Pas d’image</translation>
    </message>
    <message>
        <source>Uploaded picture</source>
        <translation>Image envoyée</translation>
    </message>
    <message>
        <source>Predefined avatar</source>
        <translation>Avatar prédéfini</translation>
    </message>
    <message>
        <source>Recorded video</source>
        <translation>Vidéo enregistrée</translation>
    </message>
    <message>
        <source>Upload a picture or video…</source>
        <translation>Envoyer une image ou une vidéo…</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Filmer</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Status and phrases</source>
        <translation>Statut et phrases</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 at %2</source>
        <translation>%1 à %2</translation>
    </message>
</context>
<context>
    <name>RoomsScreen</name>
    <message>
        <source>New room</source>
        <translation>Nouveau salon</translation>
    </message>
    <message>
        <source>Room name</source>
        <translation>Nom du salon</translation>
    </message>
    <message>
        <source>Most users</source>
        <translation>Utilisateurs au plus</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1 has a password</source>
        <translation>%1 a un mot de passe</translation>
    </message>
    <message>
        <source>Room password</source>
        <translation>Mot de passe du salon</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Entrer</translation>
    </message>
</context>
<context>
    <name>SettingsArea</name>
    <message>
        <source>‹ Back</source>
        <translation>‹ Retour</translation>
    </message>
</context>
<context>
    <name>SettingsRoomsScreen</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Most users (0: no limit)</source>
        <translation>Utilisateurs au plus (0 : sans limite)</translation>
    </message>
    <message>
        <source>Position in the list</source>
        <translation>Position dans la liste</translation>
    </message>
    <message>
        <source>Password (empty: none)</source>
        <translation>Mot de passe (vide : aucun)</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Welcome message (%username%)</source>
        <translation>Message de bienvenue (%username%)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Default room</source>
        <translation>Salon par défaut</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>New room</source>
        <translation>Nouveau salon</translation>
    </message>
    <message>
        <source>Name of the new room</source>
        <translation>Nom du nouveau salon</translation>
    </message>
    <message>
        <source>Most users</source>
        <translation>Utilisateurs au plus</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Choose a room to edit</source>
        <translation>Choisissez un salon à modifier</translation>
    </message>
    <message>
        <source>Room to edit</source>
        <translation>Salon à modifier</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Changer le mot de passe</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
    <message>
        <source>Bans</source>
        <translation>Bannissements</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Groupes</translation>
    </message>
    <message>
        <source>Rooms</source>
        <translation>Salons</translation>
    </message>
    <message>
        <source>Chat settings</source>
        <translation>Réglages de la discussion</translation>
    </message>
    <message>
        <source>Chat options</source>
        <translation>Options de la discussion</translation>
    </message>
    <message>
        <source>Smileys</source>
        <translation>Émoticônes</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>Adverts</source>
        <translation>Annonces</translation>
    </message>
    <message>
        <source>Social logins</source>
        <translation>Connexions sociales</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Journaux</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Fenêtres</translation>
    </message>
</context>
<context>
    <name>TemplateScreen</name>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Pick the colour of %1</source>
        <translation>Choisir la couleur de %1</translation>
    </message>
    <message>
        <source>Value of %1</source>
        <translation>Valeur de %1</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
</context>
<context>
    <name>UserListPane</name>
    <message>
        <source>Nobody here yet</source>
        <translation>Personne ici pour l’instant</translation>
    </message>
</context>
<context>
    <name>UserRow</name>
    <message>
        <source>Volume of %1: %2 %</source>
        <translation>Volume de %1 : %2 %</translation>
    </message>
    <message>
        <source>Volume of %1</source>
        <translation>Volume de %1</translation>
    </message>
    <message>
        <source>Normal volume</source>
        <translation>Volume normal</translation>
    </message>
    <message>
        <source>Watch the webcam of %1</source>
        <translation>Regarder la webcam de %1</translation>
    </message>
    <message>
        <source>%1 is watching your webcam</source>
        <translation>%1 regarde votre webcam</translation>
    </message>
    <message>
        <source>Listen to %1</source>
        <translation>Écouter %1</translation>
    </message>
    <message>
        <source>Stop listening to %1</source>
        <translation>Ne plus écouter %1</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Retirer %1</translation>
    </message>
    <message>
        <source>Group: %1</source>
        <translation>Groupe : %1</translation>
    </message>
</context>
<context>
    <name>UsersScreen</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>VideoTile</name>
    <message>
        <source>%1, speaking</source>
        <translation>%1, parle</translation>
    </message>
    <message>
        <source>left</source>
        <translation>parti</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pause</translation>
    </message>
    <message>
        <source>muted</source>
        <translation>son coupé</translation>
    </message>
    <message>
        <source>%1's sound is off</source>
        <translation>Le son de %1 est coupé</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Vous</translation>
    </message>
    <message>
        <source>Close the webcam of %1</source>
        <translation>Fermer la webcam de %1</translation>
    </message>
    <message>
        <source>Show %1 in a window of its own</source>
        <translation>Afficher %1 dans une fenêtre à part</translation>
    </message>
</context>
<context>
    <name>VideoWindow</name>
    <message>
        <source>left</source>
        <translation>parti</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pause</translation>
    </message>
    <message>
        <source>Close video</source>
        <translation>Fermer la vidéo</translation>
    </message>
    <message>
        <source>Back among the webcams</source>
        <translation>Revenir parmi les webcams</translation>
    </message>
</context>
<context>
    <name>brivo::AdvertsView</name>
    <message>
        <source>An advert needs a text, and its link must start with http:// or https://.</source>
        <translation>Une annonce a besoin d’un texte, et son lien doit commencer par http:// ou https://.</translation>
    </message>
</context>
<context>
    <name>brivo::AudioLevels</name>
    <message>
        <source>No sound output device: you will not hear the others. Connect speakers or a headset.</source>
        <translation>Aucune sortie son : vous n’entendrez pas les autres. Branchez des haut-parleurs ou un casque.</translation>
    </message>
    <message>
        <source>Your microphone sends only silence: check that it is plugged in and not muted.</source>
        <translation>Votre micro n’envoie que du silence : vérifiez qu’il est branché et pas coupé.</translation>
    </message>
</context>
<context>
    <name>brivo::BannedViews</name>
    <message>
        <source>Nobody is banned.</source>
        <translation>Personne n’est banni.</translation>
    </message>
</context>
<context>
    <name>brivo::BrivoApp</name>
    <message>
        <source>Your session was ended by the chat.</source>
        <translation>Votre session a été fermée par la discussion.</translation>
    </message>
</context>
<context>
    <name>brivo::ChangePasswordView</name>
    <message>
        <source>Enter the current and the new password.</source>
        <translation>Saisissez le mot de passe actuel et le nouveau.</translation>
    </message>
    <message>
        <source>The new passwords do not match.</source>
        <translation>Les nouveaux mots de passe ne correspondent pas.</translation>
    </message>
    <message>
        <source>The new password needs at least %1 characters.</source>
        <translation>Le nouveau mot de passe doit avoir au moins %1 caractères.</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Your password has been changed.</source>
        <translation>Votre mot de passe a été changé.</translation>
    </message>
</context>
<context>
    <name>brivo::ChatInputGroup</name>
    <message>
        <source>You are gagged: your messages are not sent for now.</source>
        <translation>Vous êtes bâillonné : vos messages ne sont pas envoyés pour le moment.</translation>
    </message>
    <message>
        <source>Too many messages: sending is paused for a moment.</source>
        <translation>Trop de messages : l’envoi est suspendu un instant.</translation>
    </message>
    <message>
        <source>You are not in a room: choose one to send messages.</source>
        <translation>Vous n’êtes dans aucun salon : choisissez-en un pour envoyer des messages.</translation>
    </message>
    <message>
        <source>Your group may not send messages.</source>
        <translation>Votre groupe ne peut pas envoyer de messages.</translation>
    </message>
</context>
<context>
    <name>brivo::ChatView</name>
    <message>
        <source>No room</source>
        <translation>Aucun salon</translation>
    </message>
    <message numerus="yes">
        <source>%n in the room</source>
        <translation><numerusform>%n dans le salon</numerusform><numerusform>%n dans le salon</numerusform></translation>
    </message>
    <message>
        <source>Your gag is over: you may write again.</source>
        <translation>Votre bâillon est levé : vous pouvez écrire à nouveau.</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Non envoyé : %1</translation>
    </message>
    <message>
        <source>Not sent: you are in another room now.</source>
        <translation>Non envoyé : vous êtes maintenant dans un autre salon.</translation>
    </message>
    <message>
        <source>A moderator moved you to %1.</source>
        <translation>Un modérateur vous a déplacé dans %1.</translation>
    </message>
    <message>
        <source> moved you to %1.</source>
        <translation> vous a déplacé dans %1.</translation>
    </message>
    <message>
        <source>News:</source>
        <translation>Nouvelles :</translation>
    </message>
</context>
<context>
    <name>brivo::ConnectionBanner</name>
    <message>
        <source>Connection lost, reconnecting in %1 s</source>
        <translation>Connexion perdue, reconnexion dans %1 s</translation>
    </message>
    <message>
        <source>Connection lost, reconnecting…</source>
        <translation>Connexion perdue, reconnexion…</translation>
    </message>
</context>
<context>
    <name>brivo::EmoticonsView</name>
    <message>
        <source>Type the smiley's code first.</source>
        <translation>Saisissez d’abord le code de l’émoticône.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>Uploading…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Smiley added.</source>
        <translation>Émoticône ajoutée.</translation>
    </message>
    <message>
        <source>Choose a smiley and type its new code.</source>
        <translation>Choisissez une émoticône et saisissez son nouveau code.</translation>
    </message>
    <message>
        <source>Code changed.</source>
        <translation>Code changé.</translation>
    </message>
    <message>
        <source>Smiley removed.</source>
        <translation>Émoticône retirée.</translation>
    </message>
</context>
<context>
    <name>brivo::GroupsViews</name>
    <message>
        <source>Choose a group.</source>
        <translation>Choisissez un groupe.</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Name the new group.</source>
        <translation>Nommez le nouveau groupe.</translation>
    </message>
    <message>
        <source>Group created.</source>
        <translation>Groupe créé.</translation>
    </message>
    <message>
        <source>Group deleted; its users are members now.</source>
        <translation>Groupe supprimé ; ses utilisateurs sont maintenant membres.</translation>
    </message>
</context>
<context>
    <name>brivo::Home</name>
    <message>
        <source>%1 new private messages, the latest from %2</source>
        <translation>%1 nouveaux messages privés, le dernier de %2</translation>
    </message>
    <message>
        <source>%1 new private messages from %2</source>
        <translation>%1 nouveaux messages privés de %2</translation>
    </message>
    <message>
        <source>New private message from %1</source>
        <translation>Nouveau message privé de %1</translation>
    </message>
</context>
<context>
    <name>brivo::Login</name>
    <message>
        <source>The user name needs 3 to 20 characters.</source>
        <translation>Le nom d’utilisateur doit avoir de 3 à 20 caractères.</translation>
    </message>
    <message>
        <source>This user name is taken.</source>
        <translation>Ce nom d’utilisateur est déjà pris.</translation>
    </message>
    <message>
        <source>Type a password.</source>
        <translation>Saisissez un mot de passe.</translation>
    </message>
    <message>
        <source>The two passwords are different.</source>
        <translation>Les deux mots de passe sont différents.</translation>
    </message>
    <message>
        <source>Tick the box to agree with the terms of use.</source>
        <translation>Cochez la case pour accepter les conditions d’utilisation.</translation>
    </message>
    <message>
        <source>The registration was refused.</source>
        <translation>L’inscription a été refusée.</translation>
    </message>
    <message>
        <source>Your account %1 is made: log in with it.</source>
        <translation>Votre compte %1 est créé : connectez-vous avec.</translation>
    </message>
    <message>
        <source>Your account %1 is made. A mail to %2 asks you to confirm the address.</source>
        <translation>Votre compte %1 est créé. Un e-mail à %2 vous demande de confirmer l’adresse.</translation>
    </message>
    <message>
        <source>A recovery mail was sent to %1.</source>
        <translation>Un e-mail de récupération a été envoyé à %1.</translation>
    </message>
    <message>
        <source>The server refused the request (%1 %2).</source>
        <translation>Le serveur a refusé la demande (%1 %2).</translation>
    </message>
    <message>
        <source>The server refused the request: %1</source>
        <translation>Le serveur a refusé la demande : %1</translation>
    </message>
    <message>
        <source>The password needs at least %1 characters.</source>
        <translation>Le mot de passe doit avoir au moins %1 caractères.</translation>
    </message>
</context>
<context>
    <name>brivo::LogsView</name>
    <message>
        <source>No older entries.</source>
        <translation>Pas d’entrées plus anciennes.</translation>
    </message>
    <message>
        <source>Nothing logged yet.</source>
        <translation>Rien n’est encore journalisé.</translation>
    </message>
</context>
<context>
    <name>brivo::OptionsForm</name>
    <message>
        <source>Loading…</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
</context>
<context>
    <name>brivo::OutgoingMessages</name>
    <message>
        <source>Waiting for the connection…</source>
        <translation>En attente de la connexion…</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Not sent: %1 Tap to send again.</source>
        <translation>Non envoyé : %1 Touchez pour renvoyer.</translation>
    </message>
    <message>
        <source>Not confirmed before the connection was lost. Tap to send again.</source>
        <translation>Non confirmé avant la perte de la connexion. Touchez pour renvoyer.</translation>
    </message>
</context>
<context>
    <name>brivo::PrivateChatView</name>
    <message>
        <source>Not sent: %1</source>
        <translation>Non envoyé : %1</translation>
    </message>
    <message>
        <source>The user is offline.</source>
        <translation>L’utilisateur n’est pas en ligne.</translation>
    </message>
    <message>
        <source>%1 does not take private messages from you.</source>
        <translation>%1 n’accepte pas vos messages privés.</translation>
    </message>
    <message>
        <source>%1 is offline.</source>
        <translation>%1 n’est pas en ligne.</translation>
    </message>
    <message>
        <source>%1 is now one of your buddies.</source>
        <translation>%1 fait maintenant partie de vos amis.</translation>
    </message>
    <message>
        <source>%1 is no longer one of your buddies.</source>
        <translation>%1 ne fait plus partie de vos amis.</translation>
    </message>
    <message>
        <source>%1 is blocked: you see nothing more of his.</source>
        <translation>%1 est bloqué : vous ne voyez plus rien de lui.</translation>
    </message>
    <message>
        <source>%1 is no longer blocked.</source>
        <translation>%1 n’est plus bloqué.</translation>
    </message>
    <message>
        <source>for 1 minute</source>
        <translation>pour 1 minute</translation>
    </message>
    <message>
        <source>for %1 minutes</source>
        <translation>pour %1 minutes</translation>
    </message>
    <message>
        <source>Sent, waiting for the server...</source>
        <translation>Envoyé, en attente du serveur…</translation>
    </message>
    <message>
        <source>The server did not do it.</source>
        <translation>Le serveur ne l’a pas fait.</translation>
    </message>
    <message>
        <source>%1 is kicked out of the chat.</source>
        <translation>%1 est expulsé de la discussion.</translation>
    </message>
    <message>
        <source>%1 is banned %2.</source>
        <translation>%1 est banni %2.</translation>
    </message>
    <message>
        <source>%1's microphone is closed %2.</source>
        <translation>Le micro de %1 est coupé %2.</translation>
    </message>
    <message>
        <source>%1's webcam is closed %2.</source>
        <translation>La webcam de %1 est coupée %2.</translation>
    </message>
    <message>
        <source>%1 is gagged %2.</source>
        <translation>%1 est bâillonné %2.</translation>
    </message>
    <message>
        <source>%1 is moved to %2.</source>
        <translation>%1 est déplacé dans %2.</translation>
    </message>
</context>
<context>
    <name>brivo::ProfileView</name>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>Video avatars are turned off on this site.</source>
        <translation>Les avatars vidéo sont désactivés sur ce site.</translation>
    </message>
    <message>
        <source>No camera to record from.</source>
        <translation>Aucune caméra pour enregistrer.</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
</context>
<context>
    <name>brivo::RoomsView</name>
    <message>
        <source>this room</source>
        <translation>ce salon</translation>
    </message>
    <message>
        <source>You may not enter %1 now.</source>
        <translation>Vous ne pouvez pas entrer dans %1 maintenant.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Type the room's password.</source>
        <translation>Saisissez le mot de passe du salon.</translation>
    </message>
    <message>
        <source>%1 is full (%2 of %3).</source>
        <translation>%1 est plein (%2 sur %3).</translation>
    </message>
</context>
<context>
    <name>brivo::SettingsRoomsView</name>
    <message>
        <source>Name the new room.</source>
        <translation>Nommez le nouveau salon.</translation>
    </message>
    <message>
        <source>Room created.</source>
        <translation>Salon créé.</translation>
    </message>
    <message>
        <source>Choose a room.</source>
        <translation>Choisissez un salon.</translation>
    </message>
    <message>
        <source>The most users must be a number.</source>
        <translation>Le nombre maximal d’utilisateurs doit être un nombre.</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Room deleted.</source>
        <translation>Salon supprimé.</translation>
    </message>
    <message>
        <source>Default room set.</source>
        <translation>Salon par défaut choisi.</translation>
    </message>
</context>
<context>
    <name>brivo::SettingsScreen</name>
    <message>
        <source>The server refused this.</source>
        <translation>Le serveur a refusé.</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Refusé : %1</translation>
    </message>
    <message>
        <source>The server did not store this.</source>
        <translation>Le serveur n’a pas enregistré cela.</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>Enregistré.</translation>
    </message>
</context>
<context>
    <name>brivo::SettingsTab</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
</context>
<context>
    <name>brivo::SettingsView</name>
    <message>
        <source>Everyone</source>
        <translation>Tout le monde</translation>
    </message>
    <message>
        <source>Buddies only</source>
        <translation>Amis seulement</translation>
    </message>
    <message>
        <source>Nobody</source>
        <translation>Personne</translation>
    </message>
    <message>
        <source>Group %1</source>
        <translation>Groupe %1</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Your group may not change its settings.</source>
        <translation>Votre groupe ne peut pas modifier ses réglages.</translation>
    </message>
</context>
<context>
    <name>brivo::TemplateView</name>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Saved: new visitors get this look.</source>
        <translation>Enregistré : les nouveaux visiteurs auront cette apparence.</translation>
    </message>
</context>
<context>
    <name>brivo::UsersView</name>
    <message>
        <source>Type part of a name.</source>
        <translation>Saisissez une partie d’un nom.</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Recherche…</translation>
    </message>
    <message>
        <source>Nobody found.</source>
        <translation>Personne n’a été trouvé.</translation>
    </message>
</context>
<context>
    <name>brivo::app::AppLanguage</name>
    <message>
        <source>System language</source>
        <translation>Langue du système</translation>
    </message>
</context>
<context>
    <name>brivo::app::DesktopNotifications</name>
    <message>
        <source>Private message from %1</source>
        <translation>Message privé de %1</translation>
    </message>
    <message>
        <source>%1 is calling you</source>
        <translation>%1 vous appelle</translation>
    </message>
    <message>
        <source>Voice call</source>
        <translation>Appel vocal</translation>
    </message>
    <message>
        <source>%1 mentioned you in %2</source>
        <translation>%1 vous a mentionné dans %2</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>PasswordEye</name>
    <message>
        <source>Hide the password</source>
        <translation>Masquer le mot de passe</translation>
    </message>
    <message>
        <source>Show the password</source>
        <translation>Afficher le mot de passe</translation>
    </message>
</context>
<context>
    <name>AvatarsScreen</name>
    <message>
        <source>The webcam of %1 is on</source>
        <translation>La webcam de %1 est allumée</translation>
    </message>
</context>
<context>
    <name>brivo::UsersOnlineRenderer</name>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Up</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
</TS>
