"""Who wears what: the boy and the girl in each outfit, and everybody else in town."""

BOY = {"hair": "#4a2c1a", "hairStyle": "short", "shoes": "#2b2b2b"}
GIRL = {"hair": "#8a4a22", "hairStyle": "ponytail", "shoes": "#c0405a", "cheeks": True}

PEOPLE = {
    # the player's figures, by outfit (casual, school uniform, party, swimsuit)
    "boy_casual": dict(BOY, top="#3fae5a", bottom="#3a5a9a", stripe="#f2f2f2"),
    "boy_uniform": dict(BOY, top="#f4f4f8", sleeves="long", bottom="#50505a", tie="#c0202a", collar="#ffffff"),
    "boy_party": dict(BOY, top="#7a3fc0", sleeves="long", bottom="#1e1e24", collar="#f4f4f8", shoes="#101010"),
    "boy_swim": dict(BOY, top="#f2c9a0", sleeves="none", bottom="#1e90e0", legs="bare", shoes="#f2c9a0"),
    "girl_casual": dict(GIRL, top="#f27aa8", bottom="#4a6ab0", bowInHair="#ff4f8a"),
    "girl_uniform": dict(GIRL, top="#dfeaff", sleeves="long", bottom="#f2c9a0", legs="short", skirt="#283c78",
                         bow="#283c78", shoes="#202020"),
    "girl_party": dict(GIRL, hairStyle="long", top="#d0203f", bottom="#f2c9a0", legs="bare", skirt="#d0203f",
                       shoes="#101010", bowInHair="#ffd040"),
    "girl_swim": dict(GIRL, top="#ffd030", bottom="#ffd030", legs="bare", shoes="#f2c9a0"),
    # the crushes (the girl the boy likes and the boy the girl likes); the girl's walks after the player
    "crush_girl": dict(GIRL, hair="#2a1a12", hairStyle="long", top="#ffe0f0", sleeves="long", bottom="#f2c9a0",
                       legs="short", skirt="#9a5ad0", shoes="#f0f0f0", bowInHair="#ff80b0"),
    "crush_boy": dict(BOY, hair="#1c1410", hairStyle="spiky", top="#2a7fd0", bottom="#30303a", stripe="#ffffff",
                      shoes="#f0f0f0"),
    # classmates, the ragging group and the teacher
    "classmate_1": dict(BOY, skin="tan", hair="#1a1a1a", top="#f4f4f8", sleeves="long", bottom="#50505a",
                        tie="#c0202a"),
    "classmate_2": dict(GIRL, skin="brown", hair="#1a1a1a", hairStyle="bob", top="#dfeaff", sleeves="long",
                        bottom="#9c6840", legs="short", skirt="#283c78", bow="#283c78"),
    "classmate_3": dict(BOY, hair="#c8a050", hairStyle="spiky", top="#f0a030", bottom="#40506a"),
    "classmate_4": dict(GIRL, skin="tan", hair="#3a2010", hairStyle="long", top="#50c0b0", bottom="#d9a066",
                        legs="short", skirt="#305060"),
    "bully_1": dict(BOY, hair="#101010", top="#303038", sleeves="long", bottom="#202024", cap="#c03030"),
    "bully_2": dict(BOY, skin="tan", hair="#101010", hairStyle="spiky", top="#5a3a2a", sleeves="long",
                    bottom="#303040", collar="#202020"),
    "bully_3": dict(BOY, skin="brown", hair="#101010", top="#404a30", bottom="#25252a", cap="#202020"),
    "teacher": dict(BOY, hair="#8a8a8a", top="#6a5a4a", sleeves="long", bottom="#3a3a40", tie="#2a4a8a",
                    collar="#ffffff"),
    # under the shower, the hair in a towel
    "showering": dict(BOY, hairStyle="towel", hair="#f4f4f4", top="#f2c9a0", sleeves="none",
                      bottom="#f4f4f4", legs="bare", shoes="#f2c9a0"),
}
